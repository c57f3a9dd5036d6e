#pragma once

#include "data/master/master_data.h"

struct GeneralReward;

// A level of the masters lab.
struct MasterMastersLab : MasterData {
  int Stamina = 0;
  int StageCnt = 0;
  int CardExp = 0;
  int Gold = 0;
  int Cash = 0;
  int Cooltime = 0;  // hours
  int CooltimeInitPrice = 0;
  List<Ref<GeneralReward>> ClearRewards;
  List<Ref<GeneralReward>> FirstClearRewards;
  double AttackDelta = 0;
  double HealthDelta = 0;
  double IncAtkDeltaBase = 0;  // linear growth per stage
  double IncHealthDeltaBase = 0;
  double IncAtkDeltaRatio = 0;  // quadratic growth
  double IncHealthDeltaRatio = 0;
  int BigLevel = 0;  // chooses the stage rows
  int SmallLevel = 0;

  std::string GetName() const override;
};

// A stage that a lab run may draw.
struct MasterMastersLabStage : MasterData {
  std::string Type;
  List<int> Monsters;
  bool IsLastStage = false;
  int MinLabLevel = 0;
  int MaxLabLevel = 0;
};
