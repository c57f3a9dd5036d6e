#pragma once

#include "data/master/master_data.h"

struct ExtraComponent;

// A stage that a battle may draw.
struct MasterStage : MasterData {
  List<int> Monsters;  // MasterMonster IDs by position
  List<Ref<ExtraComponent>> ExtraComponents;
  double HealthDelta = 0;
  double AttackDelta = 0;
};
