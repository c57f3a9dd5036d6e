/*
 * Joins two sources for a rank event: the board, which holds one record per player, and the
 * caller's notes, which hold plays, entries and the claim even before any record exists. RankBoard
 * reads the board and decides who may watch a replay. RankStanding finds the caller's entry once,
 * keeps it as entry_ and copies changes of the notes into the board's record. An entry runs
 * through TakeFreeOrAdvertEntry and StampEntry, a finished battle through CountPlay and Record,
 * and a claim through MarkClaimed.
 */
#include "server/calls/rank_boards.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_rank.h"
#include "server/accounts/secrets.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/server_day.h"
#include "server/players/player_records.h"
#include "server/store/database.h"

namespace {

// What the lists leave out: the battle itself.
constexpr const char* kBattleFields[] = {"UserAction", "OriginStatus", "BattleSeed", "MasterTableStamp"};

Dict Profile(const UserInfo& user) {
  Dict profile{{"Nickname", user.Nickname}, {"GameUserObjectID", user.objectId}, {"Level", user.Level}};
  for (const auto& [key, value] : PlayerRecords::RepresentCard(user)) profile.Set(key, value);
  profile.Set("UserTitleID", -1);
  return profile;
}

}  // namespace

// Keeps a reference to the event, not a copy, so the event's row must outlive the board.
RankBoard::RankBoard(CloudCall& call, const MasterRank& event) : event(event), ranking(call, BoardName(event.ID)) {}

// FindReplay searches by this "Rank:" prefix and cuts the event's ID out behind the colon, so the
// form must change in both places together.
std::string RankBoard::BoardName(int rankID) { return Format("Rank:{0}", rankID); }

Dict RankBoard::Shown(const RankEntry& entry) {
  Dict shown;
  for (const auto& [key, value] : entry.record) {
    if (std::ranges::find(kBattleFields, key) == std::end(kBattleFields)) shown.Set(key, value);
  }
  shown.Set("Rank", entry.rank);
  return shown;
}

std::optional<Dict> RankBoard::Winner() const {
  const List<RankEntry> top = ranking.Top(1);
  if (top.Empty()) return std::nullopt;
  return Shown(top[0]);
}

List<Value> RankBoard::ShownRange(int first, int count) const {
  return ranking.Range(first, count).Select([](const RankEntry& entry) { return Value(Shown(entry)); });
}

std::optional<RankReplay> RankBoard::FindReplay(CloudCall& call, const std::string& recordId) {
  // The record's ID lies only inside the stored JSON, so the search goes through it on the boards
  // of all rank events. The prefix keeps out other rankings, such as the raids'.
  const auto row = call.database().QueryOne(
      "SELECT board, player_id FROM rank_entries WHERE board LIKE 'Rank:%' AND json_extract(record, '$.objectId') = ?",
      recordId);
  if (!row) return std::nullopt;
  const std::string board = (*row)["board"].AsText();
  const Ranking ranking(call, board);
  // Read again through the ranking because a rank is not stored; it is counted at each read.
  std::optional<RankEntry> entry = ranking.Find((*row)["player_id"].AsText());
  if (!entry) return std::nullopt;
  // "Rank:12" gives 12; text that is no number gives -1.
  RankReplay replay{.rankID = Text::TryParseInt(board.substr(board.find(':') + 1)).value_or(-1), .entry = *entry};
  replay.record = entry->record;
  replay.record.Set("Rank", entry->rank);
  return replay;
}

bool RankBoard::MayWatch(CloudCall& call, const RankReplay& replay) {
  if (replay.entry.playerId == call.user()->objectId) return true;
  const Ref<MasterRank> event = FindByID(MasterTable::Instance().MasterRank, replay.rankID);
  if (!event) return false;
  const DateTime settled =
      event->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
  // The ranks count as settled only after the close plus the claim's waiting time. With a close at
  // 12:00 and a wait of 30 minutes, 12:30 itself is still too early.
  if (call.now > settled) return true;
  if (!Text::Contains(event->ReplayTarget, "First")) return false;
  const bool winner = replay.entry.rank == 1;
  // Before settling, a target with "First" alone opens only rank 1, one with "Not" as well opens
  // rank 2 and below, and one without "First" opens none but the player's own.
  return Text::Contains(event->ReplayTarget, "Not") ? !winner : winner;
}

RankStanding::RankStanding(CloudCall& call, const MasterRank& event)
    : board_(call, event), playerId_(call.user()->objectId) {
  Refresh();
}

RankStanding RankStanding::Of(CloudCall& call, const MasterRank& event) { return RankStanding(call, event); }

void RankStanding::Refresh() { entry_ = board_.ranking.Find(playerId_); }

Dict& RankStanding::Notes(CloudCall& call) const {
  // Creates the event's notes on first use, also from const methods, since they belong to the
  // call. The returned reference points into the player's notes, so writes through it are kept,
  // and PlayCount can be read without a default.
  Dict& notes = call.notes();
  if (!notes.GetOr("Rank").IsMap()) notes.Set("Rank", Dict());
  Dict& events = notes["Rank"].AsMap();
  const std::string key = std::to_string(board_.event.ID);
  if (!events.GetOr(key).IsMap()) events.Set(key, Dict{{"PlayCount", 0}, {"RewardTaken", false}});
  return events[key].AsMap();
}

void RankStanding::TakeFreeOrAdvertEntry(CloudCall& call) {
  Dict& notes = Notes(call);
  const DateTime today = call.now.Date();
  // The day's free play is still open, so nothing is counted here. StampEntry is what uses it up,
  // so it must follow each entry.
  if (!NotedOnDay(notes.GetOr("FreePlayedDate"), today)) return;
  const bool sameDay = NotedOnDay(notes.GetOr("AdvertDay"), today);
  // A count noted on another day is worth 0. With the limit of 5, a count of 4 passes and becomes
  // 5, and the next entry that day is refused.
  const int adverts = sameDay ? notes["AdvertEntries"].To<int>() : 0;
  call.Require(adverts < kAdvertEntriesPerDay, "RANK_NO_FREE_ENTRY");
  notes.Set("AdvertDay", today);
  notes.Set("AdvertEntries", adverts + 1);
}

void RankStanding::StampEntry(CloudCall& call) {
  Notes(call).Set("FreePlayedDate", call.now);
  // The notes decide about entries; the record on the board only carries a copy, and only if the
  // player has one.
  UpdateRecord([&](Dict& record) { record.Set("FreePlayedDate", call.now); });
}

void RankStanding::CountPlay(CloudCall& call) {
  Dict& notes = Notes(call);
  const int plays = notes["PlayCount"].To<int>() + 1;
  notes.Set("PlayCount", plays);
  UpdateRecord([&](Dict& record) { record.Set("PlayCount", plays); });
}

int64_t RankStanding::BestScore() const { return entry_ ? entry_->record["Score"].To<int64_t>() : -1; }

int RankStanding::Rank() const { return entry_ ? entry_->rank : 0; }

void RankStanding::UpdateRecord(const std::function<void(Dict&)>& change) {
  if (!entry_) return;
  change(entry_->record);
  // Writes back under the same keys and time, so the change cannot move the player's rank.
  board_.ranking.Put(playerId_, entry_->keys, entry_->record);
}

// Replaces the player's record whatever its score, so the caller must compare with BestScore
// first. CountPlay belongs before it, as the record copies the play count from the notes.
void RankStanding::Record(CloudCall& call, int64_t score, const FinishedBattle& battle) {
  const Dict& notes = Notes(call);
  Dict record = Profile(*call.user());
  record.Set("objectId", Secrets::NewObjectId());
  record.Set("Score", static_cast<double>(score));
  record.Set("RankID", board_.event.ID);
  record.Set("PlayCount", notes["PlayCount"]);
  record.Set("FreePlayedDate", notes.GetOr("FreePlayedDate", call.now));
  record.Set("RewardTaken", false);
  record.Set("UserAction", call.params.All()["UserActions"].ToString());
  record.Set("OriginStatus", "");
  record.Set("BattleSeed", battle.started.seed);
  record.Set("GMVersion", GameMaster::GMVersion);
  record.Set("MasterTableStamp", MasterTable::Instance().TimeStamp.value_or(""));
  RankKeys keys;
  keys.keys[0] = static_cast<double>(score);
  // Only the score is set as a key, so between equal scores the earlier battle ranks higher.
  keys.recorded = call.now;
  board_.ranking.Put(playerId_, keys, record);
  // The entry held until now has the old record and rank, or is empty for a first battle.
  Refresh();
}

std::optional<List<Value>> RankStanding::ClaimedRewards(CloudCall& call) const {
  const Dict& notes = Notes(call);
  // No value means not yet claimed; an empty list means claimed with nothing given.
  if (notes.GetOr("RewardTaken") != Value(true)) return std::nullopt;
  return notes.GetOr("ClaimedRewards", List<Value>()).AsList();
}

void RankStanding::MarkClaimed(CloudCall& call, const List<Value>& rewards) {
  Dict& notes = Notes(call);
  notes.Set("RewardTaken", true);
  // Kept so that ClaimedRewards can give the same list back when the claim is repeated.
  notes.Set("ClaimedRewards", rewards);
  UpdateRecord([](Dict& record) { record.Set("RewardTaken", true); });
}

bool RankStanding::GiftPosted(CloudCall& call) const { return Notes(call).GetOr("GiftPosted") == Value(true); }

void RankStanding::MarkGiftPosted(CloudCall& call) { Notes(call).Set("GiftPosted", true); }

Dict RankStanding::Shown(CloudCall& call) const {
  const Dict& notes = Notes(call);
  Dict shown;
  if (entry_) {
    shown = RankBoard::Shown(*entry_);
  } else {
    shown = Profile(*call.user());
    shown.Set("objectId", "");
    shown.Set("Score", -1.0);
    shown.Set("RankID", board_.event.ID);
    shown.Set("Rank", 0);
  }
  // The notes win over the record's copies, and they are there also for a player without a record.
  shown.Set("PlayCount", notes["PlayCount"]);
  shown.Set("RewardTaken", notes.GetOr("RewardTaken", false));
  if (notes.Contains("FreePlayedDate")) shown.Set("FreePlayedDate", notes["FreePlayedDate"]);
  return shown;
}

Dict RankStanding::RankInfo(CloudCall& call) const {
  Dict info = RankInfoAround(call);
  info.Set("TopRanks", board_.ShownRange(1, RankBoard::kTopCount));
  // The record to beat: the one just ahead, the runner-up for the leader, the last one for a player not on the board.
  const int count = board_.ranking.Count();
  const int target = entry_ ? (entry_->rank == 1 ? 2 : entry_->rank - 1) : count;
  // An empty board gives target 0, and a leader alone on the board gives target 2, where no one
  // stands. Both end in the placeholder with score -1.
  const List<RankEntry> beaten = target >= 1 ? board_.ranking.Range(target, 1) : List<RankEntry>();
  info.Set("TargetRank", beaten.Empty() ? Dict{{"Score", -1.0}, {"objectId", ""}} : RankBoard::Shown(beaten[0]));
  info.Set("TotalRecordCnt", count);
  return info;
}

Dict RankStanding::RankInfoAround(CloudCall& call) const {
  const int rank = Rank();
  // With 5 on each side, rank 20 shows 11 records from 15 to 25, and rank 3 shows 8 records from 1
  // to 8. A player without a rank sees the first 11.
  const int start = rank > 0 ? std::max(1, rank - RankBoard::kAround) : 1;
  const int count = rank > 0 ? rank + RankBoard::kAround - start + 1 : 2 * RankBoard::kAround + 1;
  return {{"RankID", board_.event.ID},
          {"Rank", rank},
          {"StartRank", start},
          {"Ranks", board_.ShownRange(start, count)},
          {"MyRank", Shown(call)}};
}
