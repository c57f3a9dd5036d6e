#pragma once

#include "base/base.h"

class GameService;

// The local server's other players. A bot has an account that nobody can log into, and plays only through the cloud
// functions that a game calls, with a session of its own: so the rankings have a field even for a player alone.
class BotPlayers {
 public:
  explicit BotPlayers(GameService& service) : service_(service) {}

  // Seats the first `count` bots that are not seated yet, and has each one that has not played the running rank
  // event today play its free battle, each one that has not climbed the trial tower this season climb it, and each
  // climb the abyss crack's next floor and walk the corridor's next distance when it may, fight the running
  // invasion's boss once a day, and take the day's free hero summon, whose legends every player's ticker tells.
  void PlayTheDay(int count);

 private:
  Value Call(const std::string& token, const std::string& function, const Dict& params = {});
  std::string SeatBot(int number);
  void PlayRankEvent(const std::string& token, int number, int rankID);
  void ClimbTrialTower(const std::string& token, int number);
  void ClimbAbyssCrack(const std::string& token, int number);
  void WalkCorridor(const std::string& token, int number);
  void FightInvasion(const std::string& token, int number);
  void TakeTheFreeSummon(const std::string& token);

  GameService& service_;
};
