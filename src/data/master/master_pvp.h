#pragma once

#include "core/server_date_time.h"
#include "data/master/general_reward.h"
#include "data/master/master_data.h"

// A set of monsters that PvP players send each other.
struct MasterInhibitor : MasterData {
  std::string Map;
  List<int> Monsters;
  List<std::string> OverrideElements;  // by position
  ServerDateTime BeginDate;            // in use from then on
};

// A tier of ranked PvP, given by points or by rank.
struct MasterPvPRankTier : MasterData {
  std::string SmallImg;
  int Order = 0;
  int SubTier = 0;
  int MinPvPPoint = 0;
  int MaxPvPPoint = 0;  // -1 for a tier given by rank
  int MinRank = 0;
  int MaxRank = 0;  // -1 for a tier given by points
  std::string SubTierColor;
  std::string RankColorBottom;
  std::string TierUpParticle;
  List<Ref<GeneralReward>> Rewards;

  Color GetSubTierColor() const;
  Color GetRankColorBottom() const;
};

// The reward for a number of destroyed inhibitors.
struct MasterPvPInhibitorDestroyReward : MasterData {
  int RewardValue = 0;
  int MinDestroyedInhibiCnt = 0;
  std::string RewardType;
};

// The reward for a number of wins in the PvP arena.
struct PvPArenaReward : MasterRewardsData {
  int Win = 0;

  std::string GetDesc() const override;
};

// One possible content of a PvP arena box.
struct PvPArenaRewardBox : MasterData {
  std::string RewardType;
  int PvPArenaBoxTier = 0;
  int RewardValue = 0;
  double Chance = 0;
};
