#pragma once

#include "base/base.h"

class GameService;
struct GameMaster;

// The local server's other players. A bot has an account that nobody can log into, and plays only through the cloud
// functions that a game calls, with a session of its own: so the rankings have a field even for a player alone.
//
// Their day is played in small steps, each one call with what the bot works out before it, so that a server which
// has players to answer can give the bots only the turns between their calls.
class BotPlayers {
 public:
  // The first `count` bots, seated in turn: each one that has not played the running rank event today plays its free
  // battle, each one that has not climbed the trial tower this season climbs it, each climbs the abyss crack's next
  // floor and walks the corridor's next distance when it may, and each fights the running invasion's boss once a day,
  // and each takes the day's free hero summon. Every tenth bot founds a guild; the others join the smallest guild
  // that has room, or ask to; a member checks in, makes the day's first gold donation and says the day's line in the
  // guild's room, and a master takes in those who ask.
  BotPlayers(GameService& service, int count) : service_(service), count_(count) {}

  // Plays the next step of the day. False once the day is played.
  bool Step();

 private:
  enum class Stage {
    Seat,
    Chat,  // the day's line in the world chat's first channel
    StartRank,
    EndRank,
    StartClimb,
    EndClimb,
    StartCrack,
    EndCrack,
    StartWalk,
    EndWalk,
    StartInvasion,
    FightInvasion,
    Summon,  // the day's free hero summon, once a server day as a player's, whose legends every ticker tells
    GuildJoin,
    GuildAttend,
    GuildDonate,
    GuildChat,  // the day's line in the guild's room
    GuildAccept,
    Done
  };

  Value Call(const std::string& function, const Dict& params = {});
  void Seat();
  void Chat();
  void StartRank();
  void EndRank();
  void StartClimb();
  void EndClimb();
  void StartCrack();
  void StartWalk();
  void StartInvasion();
  void FightInvasion();
  // The guild's day, written in bot_guilds.cpp.
  void FindGuild();
  void FoundGuild();
  void Donate();
  void SayInGuild();
  void TakeInAsks();
  // True the first time in a server day that the bot asks with this note.
  bool FirstToday(const char* note);
  // One invasion battle from its start to its end; true when it was won.
  bool InvasionBattle(const std::string& mod, Dict params);
  // The started battle played out, and the stage that tells its end; else the next stage.
  void Fight(const Ref<GameMaster>& engine, Stage end);

  GameService& service_;
  const int count_;
  int number_ = 0;  // the bot whose turn it is
  Stage stage_ = Stage::Seat;
  std::string token_;
  std::string playerId_;
  Ref<GameMaster> battle_;  // played, and waiting for its end to be told
  int campsCleared_ = 0;    // of the invasion, before its boss
  Value guild_;             // the bot's guild as the server showed it, for the guild's stages
};
