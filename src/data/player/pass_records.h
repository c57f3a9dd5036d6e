#pragma once

#include "core/server_date_time.h"

struct MasterCard;
struct MasterCardGrowthPass;
struct MasterRaidPass;
struct MasterRaidPassReward;
struct MasterSeasonPass;
struct UserInfo;

// Progress in the season pass. Steps count from 0, so step s has s + 1 rewards to take.
struct SeasonPassInfo : Object {
  int MasterSeasonPassID = -1;
  int SeasonPassPoint = 0;
  int SeasonPassStep = 0;
  int PointPerStep = 0;
  int PointLimitInWeek = 0;
  int EarnPointInWeek = 0;
  bool BuyDiaPass = false;
  bool BuyPremiumPass = false;
  List<int> RewardedSteps;
  List<int> RewardedDiaSteps;
  ServerDateTime StartDate;
  ServerDateTime EndDate;
  ServerDateTime NextPointLimitResetDate;

  Ref<MasterSeasonPass> GetMasterSeasonPass() const;
  TimeSpan GetRemainTime() const;
  bool IsMaxStep() const;
  bool IsOverPointInWeek() const;
  int GetRemainPoint() const;  // Gathered towards the next step.
  bool IsRemainRewards() const;
  int GetRemainRewardCnt() const;
  // Rewards not yet taken for the steps beyond the pass's last.
  int GetOverStepFreeRewardCnt() const;
  int GetOverStepDiaRewardCnt() const;
};

// Progress in the raid pass.
struct RaidPassInfo : Object {
  int MasterPassID = -1;
  List<int> RewardedHistory;  // A repeatable reward is listed once for each time it was taken.
  Dict PassPoints;            // By boss id.

  Ref<MasterRaidPass> GetMasterRaidPass() const;
  TimeSpan GetRemainTime() const;
  int GetPoint(int bossID) const;
  List<Ref<MasterRaidPassReward>> GetRemainRewards(const Ref<UserInfo>& user) const;
  int GetRemainRewardCnt(const Ref<UserInfo>& user) const;
  // Repeatable rewards not yet taken, of one boss or, for a negative id, of all.
  int GetOverStepRewardCnt(const Ref<UserInfo>& user, int targetBoss = -1) const;
};

// Progress in one card growth pass.
struct CardGrowthPassInfo : Object {
  int MasterID = -1;
  List<int> RewardedSteps;
  List<int> RewardedUpgradeSteps;

  Ref<MasterCardGrowthPass> GetMasterData() const;
  Ref<MasterCard> GetTargetCard() const;
};
