/*
 * Describes one invasion as a table row: its prices, dates, boss looks and buff settings are plain
 * fields, and three lookups follow its IDs into other tables. Rank and score rewards are held only
 * as group IDs and resolved on call, whereas the daily rewards sit in the row itself.
 */
#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct MasterInvasionRankReward;
struct MasterInvasionScoreReward;

// An invasion: battles on the campaign's dungeons, and a boss that is ranked by score.
struct MasterInvasion : MasterData {
  // Matched against GroupID of the rank reward rows, not against their own IDs, so one value
  // stands for a whole set.
  int RankRewardGroupID = 0;
  int ScoreRewardGroupID = 0;
  // GetTokenTitle uses this MasterMonster row without a check, so the ID must exist there.
  int BossID = 0;
  int BossTokenID = 0;
  int BossDungeonDailyRewardTotalScore = 0;
  int EnterStaminaPrice = 0;
  int ResultMulliganPrice = 0;
  int MaxAdditionalCardCount = 0;
  int BossDungeonDailyRewardBaseScore = 0;
  int CalcRankDurationM = 0;  // minutes
  double BossAtkDelta = 0;
  double BossHthDelta = 0;
  double ResultMulliganPriceRatio = 0;
  float BossImgScale = 0;
  float BossTokenScale = 0;
  std::string BossMapImage;
  std::string BossMapEffect;
  std::string BossMapBGM;
  std::string BuffIcon;
  std::string BuffDesc;
  ServerDateTime BeginDate;
  ServerDateTime DungeonEndDate;
  ServerDateTime EndDate;
  List<double> NormalDungeonDeltaRatioList;  // by mode ID
  List<Value> BossAdditionalSkills;          // MonsterSkill objects
  List<Ref<GeneralReward>> NormalDungeonDailyClearRewards;
  List<Ref<GeneralReward>> BossDungeonDailyRewards;
  List<List<int>> OverrideLimitSkillGroupList;
  List<int> OverrideLimitSkillCnts;

  List<Ref<MasterInvasionRankReward>> GetRankRewards() const;
  List<Ref<MasterInvasionScoreReward>> GetScoreRewards() const;
  std::string GetTokenTitle() const;
};
