/*
 * Decides which band of a ranking pays a given rank, and how a band is worded and ordered. The
 * rows hold only bounds: each IsTargetReward takes the rank and the number of records from its
 * arguments and passes them through PaysRank to RankBandPays, where the bounds are compared. No
 * state is kept, so an answer depends on the row and the arguments alone. The free expedition at
 * the end is picked by cleared chapters instead.
 */
#include "data/master/rank_reward_data.h"

#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"

std::string RankBandText(int minRank, int maxRank, double maxRankRatio) {
  if (maxRank == -1) return FormatLocal("LABEL_WHTHIN", maxRankRatio);
  // A band of one rank, such as 1 to 1, takes the pattern "{0}" and prints "1".
  return FormatLocal("CODE_RANK", Format(minRank < maxRank ? "{0} ~ {1}" : "{0}", minRank, maxRank));
}

std::string MasterRankRewardData::GetDesc() const { return RankBandText(MinRank, MaxRank, MaxRankRatio); }

bool MasterRankRewardData::PaysRank(int rank, int totalRecordCnt) const {
  return RankBandPays(MinRank, MaxRank, MinRankRatio, MaxRankRatio, rank, totalRecordCnt);
}

List<Ref<GeneralReward>> MasterRankRewardData::PaidRewards() const {
  List<Ref<GeneralReward>> paid = Rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); });
  if (Title >= 0) paid.Add(New<GeneralReward>("UserTitle", Title));
  return paid;
}

bool BandListedBefore(const MasterRankRewardData& a, const MasterRankRewardData& b) {
  const int first = a.MinRank < 0 ? std::numeric_limits<int>::max() : a.MinRank;
  const int second = b.MinRank < 0 ? std::numeric_limits<int>::max() : b.MinRank;
  return first != second ? first < second : a.MinRankRatio < b.MinRankRatio;
}

bool RankBandPays(int minRank, int maxRank, double minRankRatio, double maxRankRatio, int rank, int totalRecordCnt) {
  // An empty ranking makes the share infinite or NaN, which only a band for everyone admits.
  const double share = static_cast<double>(rank) / totalRecordCnt;
  // The upper share is included and the lower one is not, so neighbouring bands can meet without
  // overlap: rank 5 of 100 is 0.05 and belongs to the band ending at 0.05, not to the one starting
  // there.
  const bool withinShare = maxRankRatio != -1 && (share <= maxRankRatio || maxRankRatio == 1);
  const bool withinRank = maxRank != -1 && rank <= maxRank;
  const bool pastMinShare = minRankRatio != -1 && share > minRankRatio;
  const bool fromMinRank = minRank != -1 && rank >= minRank;
  // A best rank can be closed by either upper bound. With a best rank of 11, no worst rank and a
  // top share of 0.1, rank 11 of 200 (0.055) is paid and rank 21 (0.105) is not.
  return (pastMinShare && withinShare) || (fromMinRank && (withinShare || withinRank));
}

bool MasterAbyssCrackRankReward::IsTargetReward(const Ref<AbyssCrackRankRecord>& record, int totalRecordCnt) const {
  return PaysRank(record->Rank, totalRecordCnt);
}

bool MasterCorridorRankReward::IsTargetReward(const Ref<UserEventRankInfo>& rankInfo) const {
  return PaysRank(rankInfo->myRecord->Rank, rankInfo->TotalRecordCnt);
}

bool MasterRaidRankReward::IsTargetReward(const Ref<UserEventRankInfo>& rankInfo) const {
  return PaysRank(rankInfo->myRecord->Rank, rankInfo->TotalRecordCnt);
}

bool MasterInvasionRankReward::IsTargetReward(const Ref<UserEventRankInfo>& rankInfo) const {
  // A record with a negative MasterID is paid nothing, whatever its rank.
  return rankInfo->myRecord->MasterID >= 0 && PaysRank(rankInfo->myRecord->Rank, rankInfo->TotalRecordCnt);
}

std::string MasterTrialTowerRankReward::GetDesc() const { return RankBandText(MinRank, MaxRank, MaxRankRatio); }

bool MasterTrialTowerRankReward::PaysRank(int rank, int totalRecordCnt) const {
  return RankBandPays(MinRank, MaxRank, MinRankRatio, MaxRankRatio, rank, totalRecordCnt);
}

Ref<MasterFreeExpeditionReward> MasterFreeExpeditionReward::GetTargetExpeditionReward(int clearChapterCount) {
  const auto& rewards = Tables().MasterFreeExpeditionReward;
  // Relies on the ascending order of the rows. With rows at 5, 10 and 20 chapters, 12 cleared
  // gives the row of 10, while 3 cleared matches none and falls back to the first row.
  const auto earned = rewards.FindLast([&](const auto& reward) { return reward->ChapterCount <= clearChapterCount; });
  return earned ? earned : rewards.First();
}
