#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"
#include "data/master/master_iap_item.h"

struct GeneralReward;
struct MasterRaidPassReward;
struct SceneCharInfo;
struct UserInfo;

// A pass that pays for points scored against raid bosses.
struct MasterRaidPass : MasterIAPItem {
  List<int> BossID;  // in display order
  int RewardGroup = 0;
  ServerDateTime BeginDate;
  ServerDateTime EndDate;
  ServerDateTime PurchaseAlertDate;
  List<Ref<GeneralReward>> AdditionalRewards;
  List<Ref<SceneCharInfo>> UpgradePopCharInfos;
  List<float> PassMenuBossPosX;
  float ScorePaidRatio = 0;
  float ScoreSummonRatio = 0;
  float ScoreFriendRatio = 0;
  float ScoreGlobalRatio = 0;

  List<Ref<MasterRaidPassReward>> GetRewards() const;
  // Highest score first; within a score, in the order of BossID.
  Map<int, List<Ref<MasterRaidPassReward>>> GetSortedRewards() const;
  bool IsUpgraded(const Ref<UserInfo>& user) const;
};

// The reward for a number of points against one boss.
struct MasterRaidPassReward : MasterData {
  int Group = 0;
  int BossID = 0;
  int Score = 0;
  int RepeatScore = 0;  // above 0 the reward repeats
  bool IsPaidReward = false;
  Ref<GeneralReward> Reward;

  bool CanTake(const Ref<UserInfo>& user, const Ref<MasterRaidPass>& pass) const;
  bool Taken(const Ref<UserInfo>& user) const;
};

// The points that a battle's damage is worth.
struct MasterRaidPassScore : MasterData {
  int64_t MinDamage = 0;
  int Score = 0;

  std::string GetDesc() const override;
};
