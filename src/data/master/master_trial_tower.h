#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"
#include "data/master/master_stage.h"

struct ExtraComponent;
struct MasterTrialTowerRankReward;

// The handicaps of a difficulty grade.
struct DebuffBase : MasterData {
  int DecStartSwapChance = 0;
  int DecMaxSwapChance = 0;
  int InsertNightmareCard = 0;
  int DecHandCnt = 0;
  float DeltaRatio = 0;  // scales the stage multipliers
  float AttackDeltaRatio = 0;
  float DecAllDamage = 0;
  float DecRcv = 0;
  float DecBuffLifetime = 0;
  float StunResist = 0;  // above 0, every monster resists stuns
};

// A difficulty grade that the player can pick; harder ones score more.
struct MasterTrialTowerDebuff : DebuffBase {
  int Type = 0;  // the set it belongs to
  int Grade = 0;
  float ScoreRatio = 0;
  std::string GradeIcon;
};

// A battle rule in force for a whole season.
struct MasterTrialTowerBuff : MasterData {
  Ref<ExtraComponent> Buff;

  std::string GetDesc() const override;
};

// A stage of one of the tower's stage sets.
struct MasterTrialTowerStage : MasterStage {
  int Type = 0;  // the set it belongs to
  int Stage = 0;
};

// How many leaders a trial-tower ranking shows.
int TrialTowerTopCount();

// A season of the trial tower.
struct MasterTrialTower : MasterData {
  ServerDateTime BeginDate;
  ServerDateTime EndDate;  // excluded
  int Stamina = 0;
  int Type = 0;  // the stage set
  int DebuffType = 0;
  int TrialRewardType = 0;
  std::string Effect;
  std::string Element;  // of every monster; "Wild" cycles through the three
  List<int> Buffs;
  List<List<int>> LimitSkillGroupList;
  List<int> LimitSkillCnts;  // paired with the groups by position
  double StageIncDelta = 0;
  int RankRewardType = 0;

  static Ref<MasterTrialTower> GetCurTrialTowerInfo();
  // Between seasons: the last row, in table order, that has ended.
  static Ref<MasterTrialTower> GetLastEndedTrialTowerInfo();
  bool IsEnterable() const;  // entry closes early, while the results are computed
  List<Ref<MasterTrialTowerBuff>> GetBuffList() const;
  std::string GetBuffDesc() const;
  int GetDebuffCnt() const;
  List<Ref<MasterTrialTowerRankReward>> GetRankRewardInfo() const;  // in table order
  // As the reward list shows them: by best rank, the bands without one last, then by share.
  List<Ref<MasterTrialTowerRankReward>> GetSortedRankRewardInfo() const;
  // The first band of that order that pays the rank, if any.
  Ref<MasterTrialTowerRankReward> GetRankRewardFor(int rank, int totalRecordCnt) const;
};
