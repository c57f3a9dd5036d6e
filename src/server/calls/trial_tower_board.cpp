#include "server/calls/trial_tower_board.h"

#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/ranked_profile.h"

namespace {

// A record's id names its season and its owner, who holds one record a season.
std::string RecordId(int season, const std::string& playerId) { return Format("{0}:{1}", season, playerId); }

}  // namespace

TrialTowerBoard::TrialTowerBoard(CloudCall& call, int season)
    : season(season), ranking(call, BoardName(season)), call_(call) {}

std::string TrialTowerBoard::BoardName(int season) { return Format("TrialTower:{0}", season); }

Dict TrialTowerBoard::Shown(const RankEntry& entry) {
  Dict shown = entry.record;
  shown.Remove("BattleSeed");
  shown.Set("Rank", entry.rank);
  return shown;
}

std::optional<RankEntry> TrialTowerBoard::FindRecord(CloudCall& call, const std::string& recordId) {
  const size_t colon = recordId.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  const std::string seasonText = recordId.substr(0, colon);
  if (!std::ranges::all_of(seasonText, [](char c) { return c >= '0' && c <= '9'; }) || seasonText.size() > 6) {
    return std::nullopt;
  }
  const int season = std::stoi(seasonText);
  if (!MasterTable::Instance().MasterTrialTower.GetOr(season)) return std::nullopt;
  return Ranking(call, BoardName(season)).Find(recordId.substr(colon + 1));
}

Ref<TrialTowerRankRecord> TrialTowerBoard::RecordOf(const UserInfo& user) const {
  if (const std::optional<RankEntry> entry = ranking.Find(user.objectId)) {
    return Util::RecordFrom<TrialTowerRankRecord>(Shown(*entry));
  }
  const auto record = New<TrialTowerRankRecord>();
  record->Season = season;
  record->objectId = RecordId(season, user.objectId);
  record->OwnerID = user.objectId;
  record->Nickname = user.Nickname;
  return record;
}

void TrialTowerBoard::Keep(const UserInfo& user, const Ref<TrialTowerRankRecord>& record, const Dict& seed) {
  record->Season = season;
  record->objectId = RecordId(season, user.objectId);
  StampRankedProfile(call_, user, *record);
  record->BattleSeed = nullptr;
  Dict kept = Util::ObjectToDic(record);
  kept.Remove("Rank");
  kept.Set("BattleSeed", seed);
  RankKeys keys;
  keys.keys[0] = record->HighestScore;
  keys.recorded = record->LastRecordedDate;
  ranking.Put(user.objectId, keys, kept);
  record->Rank = ranking.RankOf(user.objectId);
}

void TrialTowerBoard::MarkTaken(const std::string& playerId) {
  std::optional<RankEntry> entry = ranking.Find(playerId);
  if (!entry) return;
  entry->record.Set("RewardTaken", true);
  ranking.Put(playerId, entry->keys, entry->record);
}

List<Value> TrialTowerBoard::Leaders() const {
  return ranking.Top(TrialTowerTopCount()).Select([](const RankEntry& entry) { return Value(Shown(entry)); });
}
