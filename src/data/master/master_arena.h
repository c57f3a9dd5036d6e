#pragma once

#include "data/master/master_data.h"
#include "data/master/master_stage.h"

struct GeneralReward;

// A stage of the arena.
struct MasterArenaStage : MasterStage {
  int ArenaID = 0;
  std::string Type;
};

// A stage of the legend arena.
struct MasterLegendArenaStage : MasterStage {
  int LegendArenaID = 0;
  std::string Type;
};

// The set-up of a run, which both arenas share.
struct MasterArenaRules : MasterData {
  int DungeonID = 0;
  int CurrentSwapChance = 0;
  int MaxSwapChance = 0;
  int HandCount = 0;
  // This and the two stage deltas serve the legend arena; the arena takes them from its grade.
  int StageCount = 0;
  double MaxHPRatio = 0;
  double StageAttackDelta = 0;
  double StageHealthDelta = 0;
  bool UseRune = false;
  List<int> MasteryLevel;
  List<int> PresetDeck;
  List<int> ExtraCardTier;
  List<Ref<GeneralReward>> CoinRewards;  // by stage
  List<List<int>> ExtraCardList;
  int CardLevel = 0;
  int CardGrade = 0;
  bool CardSkillLevelMax = false;
  std::string Effect;
};

struct MasterArena : MasterArenaRules {};
struct MasterLegendArena : MasterArenaRules {};

// A difficulty of the arena. Its Img is its picture in the entry's list.
struct MasterArenaGrade : MasterData {
  int StageCount = 0;
  double StageBaseDelta = 0;
  double StageAttackDelta = 0;  // growth per stage
  double StageHealthDelta = 0;
  bool LegendArenaTicketGainable = false;
  bool LegendArena = false;  // opens the legend arena
  std::string UnlockDesc;

  std::string GetUnlockDesc() const;
};
