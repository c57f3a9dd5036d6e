/*
 * Finds the running trial-tower season, starts a player's progress in it, and reads and writes
 * that season's ranking records. The board supplies the mode name and leaves naming and lookup to
 * SeasonBoard. A record from RecordOf goes back through Keep, and MarkTaken later flags the stored
 * entry.
 */
#include "server/calls/trial_tower_board.h"

#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/ranked_profile.h"

namespace {

constexpr const char* kMode = "TrialTower";

}  // namespace

Ref<MasterTrialTower> RunningTrialTower(DateTime now) {
  return FindRow(MasterTable::Instance().MasterTrialTower,
                 [&](const MasterTrialTower& season) { return IsWithinWindow(season.BeginDate, season.EndDate, now); });
}

TrialTowerInfo& TrialTowerProgressIn(UserInfo& user, const MasterTrialTower& season) {
  // Progress of season 3 met in season 4 is replaced whole; a repeat call within season 4 changes
  // nothing.
  if (!user.TrialTowerInfo || user.TrialTowerInfo->CurID != season.ID) {
    user.TrialTowerInfo = New<TrialTowerInfo>();
    user.TrialTowerInfo->CurID = season.ID;
    user.TrialTowerInfo->DebuffLevel = 1;
    user.TrialTowerInfo->LastMaxDebuffLevel = 1;
  }
  return *user.TrialTowerInfo;
}

void JoinTrialTower(CloudCall& call) {
  if (const Ref<MasterTrialTower> season = RunningTrialTower(call.now)) TrialTowerProgressIn(*call.user(), *season);
}

TrialTowerBoard::TrialTowerBoard(CloudCall& call, int season) : SeasonBoard(call, kMode, season) {}

std::string TrialTowerBoard::BoardName(int season) { return SeasonBoard::BoardName(kMode, season); }

std::optional<RankEntry> TrialTowerBoard::FindRecord(CloudCall& call, const std::string& recordId) {
  return SeasonBoard::FindRecord(
      call, kMode, recordId, [](int season) { return bool(MasterTable::Instance().MasterTrialTower.GetOr(season)); });
}

Ref<TrialTowerRankRecord> TrialTowerBoard::RecordOf(const UserInfo& user) const {
  if (const std::optional<RankEntry> entry = ranking.Find(user.objectId)) {
    return Util::RecordFrom<TrialTowerRankRecord>(Shown(*entry));
  }
  // This new record is not in the ranking until Keep puts it there.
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
  // Cleared before the conversion, so the dictionary carries no battle; the seed goes to Put as
  // its own argument.
  record->BattleSeed = nullptr;
  // The dictionary is built before Put answers, so the new rank reaches the caller's object only.
  record->Rank = Put(user.objectId, Util::ObjectToDic(record), record->HighestScore, record->LastRecordedDate, seed);
}

void TrialTowerBoard::MarkTaken(const std::string& playerId) {
  std::optional<RankEntry> entry = ranking.Find(playerId);
  // A player without an entry is passed over, and no entry is made.
  if (!entry) return;
  entry->record.Set("RewardTaken", true);
  // The old keys are passed back unchanged, so only the record differs.
  ranking.Put(playerId, entry->keys, entry->record);
}
