#pragma once

#include "server/calls/rankings.h"

class CloudCall;
struct FinishedBattle;
struct MasterRank;

// A rank event's board: every player's and bot's best battle in the event, in the form the game shows a record in.
class RankBoard {
 public:
  static constexpr int kTopCount = 100;  // the leaders that a ranking shows
  static constexpr int kAround = 5;      // records shown on each side of the player after a battle

  RankBoard(CloudCall& call, const MasterRank& event);

  static std::string BoardName(int rankID);
  // A record as the lists show it: without the battle, which only a replay fetches.
  static Dict Shown(const RankEntry& entry);
  std::optional<Dict> Winner() const;
  List<Value> ShownRange(int first, int count) const;

  // A recorded battle: its board's event, its owner and its whole record.
  static std::optional<struct RankReplay> FindReplay(CloudCall& call, const std::string& recordId);
  // Anyone's own; everyone's once the ranks are settled; before that the winner's, or all but the winner's, as the
  // event's ReplayTarget says.
  static bool MayWatch(CloudCall& call, const RankReplay& replay);

  const MasterRank& event;
  Ranking ranking;
};

struct RankReplay {
  int rankID = -1;
  RankEntry entry;
  Dict record;
};

// The caller's standing in one rank event: their record on the board, and the server's notes of their entries and
// their claim.
class RankStanding {
 public:
  static RankStanding Of(CloudCall& call, const MasterRank& event);

  // A start without a currency: the day's free play, or else one of the day's advert entries.
  void TakeFreeOrAdvertEntry(CloudCall& call);
  void StampEntry(CloudCall& call);  // every entry, paid or not, takes the day's free play
  void CountPlay(CloudCall& call);
  int64_t BestScore() const;  // -1 without a record
  int Rank() const;           // 0 without a record
  void Record(CloudCall& call, int64_t score, const FinishedBattle& battle);

  std::optional<List<Value>> ClaimedRewards(CloudCall& call) const;
  void MarkClaimed(CloudCall& call, const List<Value>& rewards);
  // The friends are told of a claimed rank once.
  bool GiftPosted(CloudCall& call) const;
  void MarkGiftPosted(CloudCall& call);
  const Dict* Recorded() const { return entry_ ? &entry_->record : nullptr; }  // the best battle's record, if any

  // The player's own record, also before their first battle ("Score" -1, no "objectId").
  Dict Shown(CloudCall& call) const;
  // The event's "RankInfo": the leaders, the player, the record to beat, and the ranks around the player.
  Dict RankInfo(CloudCall& call) const;
  Dict RankInfoAround(CloudCall& call) const;

  static constexpr int kAdvertEntriesPerDay = 5;

 private:
  RankStanding(CloudCall& call, const MasterRank& event);
  Dict& Notes(CloudCall& call) const;
  void Refresh();
  void UpdateRecord(const std::function<void(Dict&)>& change);

  RankBoard board_;
  std::string playerId_;
  std::optional<RankEntry> entry_;
};
