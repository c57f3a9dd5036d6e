#pragma once

#include <mutex>

#include "core/rooms/room_states.h"

struct UserAction;

// The guilds and members of one match, as the backend made it.
struct GuildBattleSetup {  // [no-reflect]
  struct Member {
    std::string id;
    std::string nickname;
    int level = 1;
    std::string role;
    int repCard = 0;  // the representative card's master, level and grade, and after transcendence
    int repCardLevel = 0;
    int repCardTrLevel = 0;
    int repCardGrade = 0;
    int repCardTrGrade = 0;
    bool repCardIsTr = false;
  };
  struct Side {
    std::string guildId;
    std::string name;
    int level = 1;
    int64_t mark = 0;
    int battleScore = 0;
    bool house = false;  // a guild of bots, whose members the server seats itself
    List<Member> members;
  };
  std::string matchId;
  DateTime start;
  DateTime end;
  int mapSeed = 1;
  List<Side> sides;  // two
};

// What a decided match gives back to the store.
struct GuildBattleOutcome {  // [no-reflect]
  std::string matchId;
  std::string winner;            // a guild's id, both ids joined by "," for a draw
  Map<std::string, int> scores;  // by guild id
  List<Ref<GuildPlayerState>> players;
};

// The referee of one guild battle: the one truth about its tiles, players, scores and end. Both guilds' rooms hold it
// and lock `mutex` around every call; each shows its own side through `Project`. A move gives the text key of its
// refusal, empty when it was taken. `now` is the server's clock.
class GuildBattleMatch {  // [no-reflect]
 public:
  static constexpr int kMapRadius = 3;
  static constexpr int kReviveSeconds = 30;
  static constexpr int kLockSeconds = 20;         // a tile just taken cannot be attacked at once
  static constexpr int kFightSeconds = 15 * 60;   // a fight that lasts longer is given up
  static constexpr int kBossAnnounceMinutes = 5;  // before a boss appears

  explicit GuildBattleMatch(GuildBattleSetup setup);

  std::mutex mutex;

  const GuildBattleSetup& Setup() const { return setup_; }
  int SideOf(const std::string& guildId) const;  // -1 for a guild not in the match
  bool IsOver() const { return !winner_.empty(); }
  bool IsPlayer(const std::string& playerId) const { return players_.Contains(playerId); }
  Ref<GuildPlayerState> Player(const std::string& playerId) const;
  Ref<Tile> FindTile(const std::string& tileId) const;
  const List<Ref<Tile>>& Tiles() const { return tiles_; }
  // The seed that the match dealt for the player's tile battle, as JSON; empty when none waits for its end.
  std::string DealtSeed(const std::string& playerId) const;

  // A member of the side's guild comes in (again). A member who joined the guild after the match was made takes part
  // as a guest, who watches and talks but cannot fight.
  void Enter(const std::string& playerId, const std::string& guildId, DateTime now);
  // The seat is gone: the player is offline. One who has gone for good, with no seat held for a return, gives up the
  // tile battle they were fighting, as one who quits it: it is lost and the tile is free for others.
  void Leave(const std::string& playerId, bool forGood, DateTime now);

  std::string RegisterDeck(const std::string& playerId, int index);
  struct Attack {
    std::string refusal;
    bool duel = false;     // against the player who fights on the tile
    std::string opponent;  // that player
  };
  Attack StartAttack(const std::string& playerId, const std::string& tileId, DateTime now);
  // The backend dealt the fight that an accepted attack asked for: the tile battle's seed, or the duel's room. An
  // empty text means it could not be dealt, and the fight is called off with the actions given back. A tile battle's
  // deal that comes after a duel has taken its tile over is stale and changes nothing. True when the deal was taken.
  bool Dealt(const std::string& playerId, const std::string& tileId, const std::string& battleData, bool duel);
  std::string ForceSecure(const std::string& playerId, const std::string& tileId, DateTime now);
  std::string ReportActions(const std::string& playerId, const Value& actions);
  // The end of the player's tile battle, as the room's replay of the log saw it.
  std::string EndTileBattle(const std::string& playerId, bool won, DateTime now);
  // The end of a duel, as the duel's room decided it.
  void EndDuel(const std::string& winner, const std::string& loser, DateTime now);
  // A duel decided while the server stopped, whose tile the battle made again no longer holds: it counts for its
  // players as any duel, and takes no tile.
  void CountDuelOfBefore(const std::string& winner, const std::string& loser, DateTime now);
  std::string Ping(const std::string& playerId, const std::string& tileId, const std::string& pingType, DateTime now);
  std::string Chat(const std::string& playerId, const std::string& text, DateTime now);

  // The clock: revivals, bosses, fights that ran out, and the end. True when the match has just ended.
  bool Tick(DateTime now);

  // What the rooms are to tell every seat of the match since the last call: room messages, by type and body.
  List<std::pair<std::string, Value>> TakeNews() { return std::exchange(news_, {}); }

  // The battle as one side's seats read it.
  Ref<GuildBattleState> Project(int side) const;
  GuildBattleOutcome Outcome() const;

 private:
  // A tile's status while one player fights on it, and while two duel for it.
  static constexpr std::string_view kPlaying = "playingBy:";
  static constexpr std::string_view kConflict = "conflict:";
  static int GBInt(const std::string& key, int fallback);  // of the guild battle's table of values
  static int64_t Millis(DateTime date);                    // since the epoch, as the logs keep time

  void BuildMap();
  bool Running(DateTime now) const;
  int ActionsLeft(const GuildPlayerState& player, DateTime now) const;
  // Actions regenerate up to the maximum and no further: what would pass it is discarded as it comes, so that waiting
  // never banks more than the maximum for later.
  void DiscardOverflow(GuildPlayerState& player, DateTime now) const;
  void Spend(GuildPlayerState& player, int price) { player.UsedActionCount += price; }
  void NoteAction(const std::string& playerId, const std::string& type, const Tile& tile);
  void Capture(Tile& tile, int side, GuildPlayerState* by, DateTime now);
  void FreeTile(Tile& tile, DateTime now, bool lock);
  void Die(GuildPlayerState& player, DateTime now);
  void CountDuel(GuildPlayerState* won, GuildPlayerState* lost, DateTime now);  // the duellists' records and the log
  Ref<GuildPlayerState> MakePlayer(const std::string& playerId, int side);      // of one who comes in first
  void UpdateReach();
  void SystemLog(int side, const std::string& key, const std::string& from = "", DateTime now = {});
  void Finish();
  Ref<GuildBattleState> Common() const;

  GuildBattleSetup setup_;
  List<Ref<Tile>> tiles_;
  Map<std::string, Ref<GuildPlayerState>> players_;
  Map<std::string, int> sideOf_;  // by player
  List<int> scores_;              // by side
  List<List<int>> artifacts_;     // found, by side
  List<List<Ref<TextLog>>> textLogs_;
  List<Ref<KillLog>> killLogs_;
  List<Ref<GuildUserAction>> userActions_;  // the map actions taken, in order
  Map<std::string, std::string> seeds_;     // the dealt tile battles, by player
  Map<std::string, int> attackPrices_;      // what each player's latest attack cost, given back if it is called off
  Map<std::string, DateTime> fightSince_;   // by tile
  List<std::pair<std::string, Value>> news_;
  int bossAppearCnt_ = 0;
  std::string winner_;
};
