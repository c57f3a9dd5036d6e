#pragma once

#include <unordered_set>

#include "server/rooms/room_server.h"

struct BattleRoomState;
struct PvPMaster;
struct UserAction;

// How a match ended, as the room decided it.
struct PvPVerdict {  // [no-reflect]
  std::string winner;
  std::string loser;
  bool abnormal = false;  // not by the battle: a leave, time-outs, a player who never came
  std::string reason;     // a text key, which the result screens show
  std::string mod;        // "PvP", "PvPArena" or "Training": what the verdict counts towards
  std::string match;      // the room's id, which names the match once and for all
  std::string battle;     // of a guild battle's duel, the guild battle's match; empty for any other

  std::string ToJson() const;
  static PvPVerdict FromJson(const std::string& json);
};

// The room of one live match, and its referee. It plays the one list of actions on its own two engines, made from
// both seeds: it takes an action only from the player it names, at the next place of the list, in that player's turn,
// and only when its engines accept it. It keeps the deadlines by its own clock and decides the winner; what the games
// claim of either counts for nothing.
class PvPBattleRoom : public Room {  // [no-reflect]
 public:
  static constexpr int64_t kTurnMs = 60'000;
  static constexpr int64_t kPopupMs = 30'000;
  static constexpr int kTimeoutsToLose = 3;        // turns in a row that a player lets run out
  static constexpr int64_t kReconnectMs = 20'000;  // the game tries for 19 seconds
  static constexpr int64_t kArrivalMs = 60'000;    // from the room's making to both players' "Ready"
  static constexpr int64_t kHeartBeatMs = 1'000;

  // Records the verdict in the store, once for each match however often it is asked, and gives the players' results
  // (`PvPResultUserInfo`s) back, with whether all of it was written; on the room's thread or any other. Without one
  // the result carries none.
  using Recorder =
      std::function<void(const PvPVerdict& verdict, std::function<void(Value resultUserInfos, bool written)> done)>;

  // Tells the store where the player sits, so that a game started anew can take the seat back, and with an empty
  // room id that the seat is gone. Any thread.
  using Seater = std::function<void(const std::string& playerId, const std::string& roomId,
                                    const std::string& sessionId, const std::string& mod)>;

  // What a dealer answers: the seeds of both players as one `PvPInfoPacket` in JSON, or, when it turns a deck down,
  // the text key of why and whose deck it was.
  struct Deal {  // [no-reflect]
    std::string seeds;
    std::string refusal;
    std::string refused;
  };
  // Deals a match of that mod whose seeds wait for its players, each with the deck of their join's "settingIndex" (-1
  // when the join named none); the first moves first. It checks that each deck is its player's own and may fight. Any
  // thread, and `done` on any thread.
  using Dealer = std::function<void(const std::string& mod, const std::string& first, int firstDeck,
                                    const std::string& second, int secondDeck, std::function<void(Deal)> done)>;

  // Keeps what a match being played needs to be made again by a server that restarts, whenever it changes, and once
  // the match is over keeps its verdict in its place, until the recorder has written it. On the room's thread, and
  // none of them waits for a disk: the room tells the games first. The record is a JSON object of the players'
  // sessions and the actions taken; the seeds, the JSON of the room's "seeds", come with the room's first record and
  // are empty after it. What "restore" takes is the record with the seeds as its first field, "seeds". The first
  // record, of the seeds and the sessions before any action, is given a `written`, which runs on any thread once it
  // is written: only then does the match start, so that a match that a game was shown is always one that a restart
  // finds. Later records are given none. `conclude` forgets the record and keeps the verdict (`PvPVerdict::ToJson`,
  // empty for one that counts for nobody) in one write, and runs `written` once that write is done: only then is the
  // end shown.
  struct Keeper {  // [no-reflect]
    std::function<void(const std::string& roomId, const std::string& record, const std::string& seeds,
                       std::function<void()> written)>
        keep;
    std::function<void(const std::string& roomId, const std::string& verdict, std::function<void()> written)> conclude;
    std::function<void(const std::string& roomId)> recorded;  // the verdict is written where it counts
  };

  explicit PvPBattleRoom(Recorder recorder = {}, Seater seater = {}, Dealer dealer = {}, Keeper keeper = {});
  ~PvPBattleRoom() override;

  // Options: "seeds", the JSON of both players' seeds (`PvPInfoPacket`), the first of whom moves first; or else
  // "players", the ids of both, the first moving first, and "mod", for a match that the dealer deals once both have
  // joined; "turnMs", the length of a turn when it is not kTurnMs; "battle", the guild battle of a duel. Or "restore",
  // what a Keeper kept of a match that a server which stopped was playing, with "holdMs", how long each player's seat
  // then waits for them: the match goes on from the last action taken; a player who does not come back loses, and when
  // neither does, the match counts for nobody ("PVP_END_INTERRUPTED").
  void OnCreate(const Dict& options) override;
  void OnJoin(RoomSeat& seat, const Dict& options) override;
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override;
  void OnLeave(RoomSeat& seat, bool consented) override;
  void OnReconnect(RoomSeat& seat) override;

  const BattleRoomState& MatchState() const;
  // The players' moments of the match that the room keeps (a game's "PvPViewerMessages"), on the room's thread.
  const List<Value>& ViewerEvents() const { return viewerEvents_; }
  // The player gives the match up, from outside the room: a loss, when the player is in it and it is not over.
  void Forfeit(const std::string& playerId);

 private:
  const Ref<BattleRoomState>& Match() const;
  void TakeSeeds(const std::string& seeds);
  void DealWhenBothCame(const RoomSeat& seat, const Dict& options);
  void Dealt(const Deal& deal);
  std::string OpponentOf(const std::string& playerId) const;
  void Ready(const std::string& playerId);
  void StartOnceKept();  // both are ready: the match starts once its first record is written
  void Start();
  void TakeActions(const RoomSeat& seat, const Value& body);
  void KeepViewerEvents(const std::string& playerId, const Value& body);
  // Plays it on the engines, and on success puts it on the list. The room's own time-outs come this way too.
  bool Play(const Ref<UserAction>& action);
  void CheckDeadlines();
  void Finish(PvPVerdict verdict);
  void Concluded(const PvPVerdict& verdict);  // once the verdict is kept: the end is shown and recorded
  void Restore(const Value& record, int64_t holdMs);
  // Hands the record to the keeper when it changed, with `written` if given; whether it handed one.
  bool Keep(std::function<void()> written = {});
  void CameBack(const std::string& playerId);

  Recorder recorder_;
  Keeper keeper_;
  bool seedsKept_ = false;   // the keeper has had the seeds
  std::string keptRest_;     // the record that the keeper was last given
  std::string keptHead_;     // of it, what comes before the actions
  int keptGiven_ = -1;       // the actions it holds
  std::string keptActions_;  // the JSON of the first keptActionCount_ actions taken, without the list's brackets
  int keptActionCount_ = 0;
  bool restored_ = false;       // made again from what was kept
  bool restoring_ = false;      // while it plays the kept actions again
  bool starting_ = false;       // both are ready, and the first record is on its way to the disk
  List<std::string> cameBack_;  // the players who took their seats again since it was made again
  Seater seater_;
  Dealer dealer_;
  List<std::string> dealFor_;    // the players of a match dealt at their joins, in the order of their moves
  Map<std::string, int> decks_;  // by player: the deck of their join, until the deal
  bool dealing_ = false;
  std::string mod_;
  std::string battle_;  // the guild battle of a duel
  Ref<PvPMaster> referee_;
  List<std::string> ready_;
  Map<std::string, int> timeouts_;                   // in a row, by player
  int ranOut_ = 0;                                   // of the players, those with a turn in a row that ran out
  List<Value> viewerEvents_;                         // the players' moments of the match, each once
  std::unordered_set<std::string> viewerEventKeys_;  // player, type, target and action of each kept one
  int64_t turnMs_ = kTurnMs;
  std::string turnHolder_;  // whose turn the deadline was set for
  bool over_ = false;
  mutable Ref<BattleRoomState> match_;  // the state as its record (Match)
};
