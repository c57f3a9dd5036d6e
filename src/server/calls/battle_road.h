#pragma once

#include <mutex>

#include "data/master/master_data.h"

class CloudCall;
struct BattleSnapShot;
struct UserInfo;
struct GameMaster;
struct UserAction;

// The road that every mode's battles take. A player has one battle at most; starting another gives the first up.
//
//   "<Mode>Start": check, Charge, StartBattle         "<Mode>End": FinishBattle, and pay if it was won
//
// The server believes only its own replay of the action log.

// Makes the engine that a mode plays on, from the seed as the game receives it.
using EngineMaker = Ref<GameMaster> (*)(const Dict& seed);
Ref<GameMaster> MakeStandardEngine(const Dict& seed);

// What a mode wants played.
struct BattlePlan {
  std::string mod;
  int modID = 0;
  int deckIndex = 0;
  Dict battleInfo;  // fields of the BattleSnapShot template, such as "HardLevel" and "DungeonInfo"
  Dict seedFields;  // further fields of the BattleSeed, such as "AdditionalCards"
  Dict notes;       // kept for the end call and never sent
  EngineMaker makeEngine = MakeStandardEngine;
  // The engine reads of the collection only what a seed of the deck alone carries (DeckPlayer), as the standard
  // engine does. A mode with an engine of its own that reads no more says so.
  bool readsDeckOnly = false;
  // When set, a start draws its seed again, a few times at most, until the battle's first deal, played up to the
  // player's first move, passes it: a lesson that teaches on that deal needs one that shows what it teaches.
  std::function<bool(const GameMaster& dealt)> firstDealServes;

  // Whether the start's seed carries the deck alone, which costs the same whatever the collection.
  bool SeedsDeckOnly() const;

  // For the modes whose monsters the server chooses.
  void SetStages(const StageList& masterMonsterIDs, double healthDelta, double attackDelta);
  // One stage of one boss, whose wounds carry over from battle to battle: it starts with `health`.
  void SetBoss(int masterMonsterID, double healthDelta, double attackDelta, int64_t health);
};

// The battles that this server's starts began, by player: the seed as its text reads, and the starting state built on
// the standard engine. While the kept seed is still the start's very text, it is read as the start read it, and an end
// on the same master data begins from a copy of that state: a battle is its seed's text and the master data, and
// building it again from them gives the same state. A few are kept; a call that finds none reads the text.
class StartedBattles {
 public:
  // `origin` may be empty, for a mode with an engine of its own.
  void Keep(const std::string& playerId, std::string seedText, Dict seed, std::string masterStamp,
            const Ref<BattleSnapShot>& origin);
  // What the text reads as, if it is the text of the player's kept start. Its lists and maps are the kept ones and
  // are not to be changed.
  std::optional<Dict> Seed(const std::string& playerId, std::string_view seedText);
  // Takes the player's state out, if it was started from that text on that master data: the caller may change it.
  Ref<BattleSnapShot> Take(const std::string& playerId, std::string_view seedText, std::string_view masterStamp);
  void Forget(const std::string& playerId);

 private:
  static constexpr int kMostKept = 32;
  struct Started {
    std::string seedText;
    Dict seed;
    std::string masterStamp;
    Ref<BattleSnapShot> origin;  // no one else holds it; empty once taken or for another engine
  };
  std::mutex mutex_;
  Map<std::string, Started> byPlayer_;
};

// A battle that has been started and not ended.
struct OpenBattle {
  Dict seed;
  List<int> continues;  // the heal percentage of each one that was granted
  Dict notes;

  static std::optional<OpenBattle> Find(CloudCall& call, std::string* seedText = nullptr);  // also the seed's text
  void Keep(CloudCall& call) const;
  void Keep(CloudCall& call, const std::string& seedText) const;  // a text that the seed was read from
  static void Drop(CloudCall& call);

  std::string Mod() const { return seed["Mod"].AsText(); }
  int ModID() const { return seed["ModID"].To<int>(); }
};

struct FinishedBattle {
  OpenBattle started;
  Ref<BattleSnapShot> origin;
  Ref<BattleSnapShot> end;
  bool won = false;
};

// The seed of a battle that is not the player's open battle, such as a side of a live match, as the game reads it.
Dict MakeSeedFor(CloudCall& call, const BattlePlan& plan);
// The same for a stand-in that plays in the caller's place, such as an arena run's deck, whose cards the server made.
Dict MakeSeedFor(CloudCall& call, const BattlePlan& plan, const Ref<UserInfo>& player);

// Issues the seed as the reply's "BattleSeed", keeps it for resuming and gives the battle's starting state.
// A "MasterTableStamp" among the parameters must be the server's. A call that starts a battle changes the player's
// cards, runes and equipment in place only where it names them (StoredPlayer::NamesChangesOf).
Ref<BattleSnapShot> StartBattle(CloudCall& call, const BattlePlan& plan);

// Replays the parameter "UserActions" and closes the battle, so that it pays once. Refuses with "INVALID_BATTLE_INFO"
// when no battle of that mode is open, the log is not one that play can make, or "Win" claims more than the replay
// shows.
// A mode whose every battle ends as a win, however it went, does not have "Win" checked against the replay. A call that
// ends a battle changes the player's cards, runes and equipment in place only where it names them, as the grants of
// rewards and TrainCards do.
enum class ClaimedWin { Checked, NotChecked };
FinishedBattle FinishBattle(CloudCall& call, const std::string& mod, EngineMaker makeEngine = MakeStandardEngine,
                            ClaimedWin claimedWin = ClaimedWin::Checked);

// Why an honest game cannot have sent this action to its engine, if it cannot: a verb of tests and lessons, an end
// that claims a win, a second start, a continue that was not granted (`continues`, which loses the one it uses). A
// live match's referee asks it of every action a player sends, with no continues.
std::optional<std::string> FindForgery(const GameMaster& engine, const UserAction& action, List<int>& continues);
// Plays a log on a fresh engine. Gives the reason why an honest game cannot have made it, if there is one.
std::optional<std::string> ReplayChecked(GameMaster& engine, const List<Ref<UserAction>>& log, List<int> continues);
// The verbs of tests and lessons, which no player's log may hold.
List<std::string> VerbsNoPlayerHas();
