#pragma once

#include "data/master/master_data.h"

struct MasterMonster;

// A weekday dungeon whose monster keeps coming back.
struct MasterMine : MasterData {
  double AtkDelta = 0;
  double HthDelta = 0;
  List<int> DayOfWeekList;  // 0 is Sunday
  std::string Effect;
  std::string BGM;
  int Sort = 0;
  int MonsterID = 0;
  int GasFilter = 0;      // turns
  List<int> StaminaList;  // by entries made today; the last serves the rest
  bool AlwaysOpen = false;

  bool Enterable() const;
  std::string GetEnterableDayStr() const;
  List<Ref<MasterMonster>> GetMonsterList() const;
};

// A mine's monster after a number of regenerations.
struct MasterMineStage : MasterData {
  int MasterMineID = 0;
  int DayOfWeek = 0;
  int RegenCount = 0;
  int MonsterID = 0;
  double MonsterAttackDelta = 0;
  double MonsterHealthDelta = 0;
  List<int> MonsterList;  // what it can summon
  std::string RewardType;
  int RewardMin = 0;
  int RewardMax = 0;
};
