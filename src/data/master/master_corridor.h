#pragma once

#include "core/server_date_time.h"
#include "data/master/master_data.h"

struct GeneralReward;
struct MasterMonster;
struct MonsterSkill;

// A season of the corridor, whose battles are drawn from a seed per distance.
struct MasterCorridor : MasterData {
  int Season = 0;
  int BaseSeed = 0;
  int TargetCardCopyCnt = 0;
  int TargetCardStartLevel = 0;
  int TargetCardStartGrade = 0;
  int TargetCardsAdditionalSkillID = 0;
  int RetryCoolTimeM = 0;  // minutes
  int StartSwapChance = 0;
  int InitManaMax = 0;
  int ScoreBase = 0;
  ServerDateTime BeginDate;
  ServerDateTime DungeonEndDate;
  ServerDateTime EndDate;
  List<int> TargetCards;
  List<int> BannedCards;
  List<int> AdditionalCardCnt;  // by tier
  List<int> StagePattern;       // stages per distance, repeating; its last entry ends in a boss
  double ScoreCoef = 0;
  double ScoreSinCoef = 0;
  double SkillAddRatio = 0;  // chance that a monster gains a skill
  double BuffRatio = 0;
  List<List<Ref<GeneralReward>>> RewardPattern;
  int LastRewardFloor = -1;
  std::string BossEff;
  List<List<int>> LimitSkillGroupList;
  List<int> LimitSkillCnts;

  int GetDungeonSeed(int dist) const;
};

// A monster that the corridor can draw.
struct MasterCorridorMonster : MasterData {
  int MasterID = 0;
  int Distance = 0;  // from this one on
  float BossScale = -1;
  float BossEffectScale = -1;
  bool IsBoss = false;

  Ref<MasterMonster> GetMasterMonster() const;
};

// A skill that the corridor's monsters can gain.
struct MasterCorridorMonsterSkill : MasterData {
  int Distance = 0;        // from this one on
  int MasterSkillID = -1;  // a MasterMonsterSkill ID; below 0, Skills apply instead
  double ScoreRatio = 0;
  List<Value> Skills;

  List<Ref<MonsterSkill>> GetAdditionalSkills() const;
};
