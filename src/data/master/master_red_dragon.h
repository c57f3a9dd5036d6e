#pragma once

#include "data/master/master_data.h"

// A level of the red dragon.
struct MasterRedDragon : MasterData {
  int TotalGold = 0;  // for its whole health
  int Stamina = 0;
  int64_t TargetScore = 0;  // summoned groups are scaled to it
  double AttackDelta = 0;
  double HealthDelta = 0;
  std::string MonsterGroupType;  // the MasterMonsterGroup type it summons
};

// Monsters that are summoned together.
struct MasterMonsterGroup : MasterData {
  std::string Type;
  int64_t GroupScore = 0;
  List<int> Monsters;
};
