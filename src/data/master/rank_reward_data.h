#pragma once

#include "data/master/general_reward.h"
#include "data/master/master_data.h"

struct AbyssCrackRankRecord;
struct UserEventRankInfo;

// "4 ~ 10" as a rank, or the top share of the ranking when `maxRank` is -1.
std::string RankBandText(int minRank, int maxRank, double maxRankRatio);
// Whether a band pays a rank among `totalRecordCnt` records: by its share above the lower share bound, from its best
// rank within its share or its worst rank. A bound of -1 is none, and a top share of 1 takes everyone.
bool RankBandPays(int minRank, int maxRank, double minRankRatio, double maxRankRatio, int rank, int totalRecordCnt);

// A reward for a band of a ranking, given by rank, by rank divided by the number of records, or by both.
struct MasterRankRewardData : MasterRewardsData {
  int MaxRank = 0;  // the worst rank; -1 for none
  int MinRank = 0;  // the best rank; -1 for none
  int Title = 0;
  int GroupID = 0;
  double MinRankRatio = 0;  // excluded; -1 for none
  double MaxRankRatio = 0;  // included; 1 means everyone; -1 for none

  std::string GetDesc() const override;
  bool PaysRank(int rank, int totalRecordCnt) const;
  // What the band pays: its rewards, then its title when it has one (`Title` 0 or more).
  List<Ref<GeneralReward>> PaidRewards() const;
};

// The order in which a ranking's bands are listed and tried: by best rank, a band without one after every band with
// one, then by the lower share bound.
bool BandListedBefore(const MasterRankRewardData& a, const MasterRankRewardData& b);

template <typename Band>
void SortBands(List<Ref<Band>>& bands) {
  bands.Sort([](const Ref<Band>& a, const Ref<Band>& b) { return BandListedBefore(*a, *b); });
}

struct MasterAbyssCrackRankReward : MasterRankRewardData {
  bool IsTargetReward(const Ref<AbyssCrackRankRecord>& record, int totalRecordCnt) const;
};

struct MasterCorridorRankReward : MasterRankRewardData {
  bool IsTargetReward(const Ref<UserEventRankInfo>& rankInfo) const;
};

struct MasterRaidRankReward : MasterRankRewardData {
  bool IsTargetReward(const Ref<UserEventRankInfo>& rankInfo) const;
};

struct MasterInvasionRankReward : MasterRankRewardData {
  bool IsTargetReward(const Ref<UserEventRankInfo>& rankInfo) const;
};

// The reward for clearing the trial tower at a grade.
struct MasterTrialTowerReward : MasterData {
  Ref<GeneralReward> Reward;
  int TrialRewardType = 0;
  int MinTrialGrade = 0;
  std::string RewardIcon;
};

// A reward for a band of the trial tower's ranking.
struct MasterTrialTowerRankReward : MasterRewardsData {
  int RewardType = 0;  // the set it belongs to
  int MaxRank = 0;
  int MinRank = 0;
  double MinRankRatio = 0;
  double MaxRankRatio = 0;

  std::string GetDesc() const override;
  bool PaysRank(int rank, int totalRecordCnt) const;
};

// The reward for reaching a score in an invasion.
struct MasterInvasionScoreReward : MasterRewardsData {
  int GroupID = 0;
  int64_t Score = 0;
};

// What the free expedition earns once a number of chapters is cleared. Rows stand in ascending ChapterCount.
struct MasterFreeExpeditionReward : MasterData {
  int ChapterCount = 0;
  int LevelStandard = 0;
  int MaxRuneLevel = 0;
  List<Dict> Items;  // entries of "ItemType" and "ItemAmount" (per hour)

  static Ref<MasterFreeExpeditionReward> GetTargetExpeditionReward(int clearChapterCount);
};
