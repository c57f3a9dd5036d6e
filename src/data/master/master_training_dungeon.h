#pragma once

#include "data/master/master_data.h"

struct ExtraComponent;
struct GeneralReward;
struct MasterMonster;

// A monster of a training stage. Values above 0 replace the monster's own.
struct TrainingDungeonMonsterInfo : Object {
  int ID = 0;
  int TurnToAtk = -1;
  int CurTurnToAtk = -1;
  int HP = -1;
  int CurHP = -1;
  int Attack = -1;
  int Defence = -1;
  float Scale = -1;
  std::string Element;
  double AttackDelta = -1;  // below 0 the stage's applies
  double HealthDelta = -1;
  List<int> Skill;
  bool HideInPreview = false;
};

// A stage of a training battle.
struct TrainingDungeonStageInfo : Object {
  double AttackDelta = 1;
  double HealthDelta = 1;
  List<Ref<TrainingDungeonMonsterInfo>> Monsters;
};

// A scripted battle that teaches one mechanic.
struct MasterTrainingDungeon : MasterData {
  int OutpostID = 0;
  int DungeonOrder = 0;  // the chapter's token that carries it
  std::string Effect;
  std::string BGM;
  List<int> Cards;
  int CardLevel = 0;
  int CardGrade = 0;
  int RandomSeed = 0;  // -1 takes one from the clock
  double ComfortRatio = 0;
  bool CardMaxSkill = false;
  List<int> DeckOrderOverride;
  int MaxHP = 0;  // -1 keeps the computed value
  int CurHP = 0;
  int MaxSwapChance = 0;
  int CurSwapChance = 0;
  int HandCount = 0;
  List<int> MasteryLevel;
  List<Ref<TrainingDungeonStageInfo>> Stages;
  List<Ref<ExtraComponent>> ExtraComponents;
  Dict OverrideStatus;
  List<Ref<GeneralReward>> FirstClearRewards;
  List<std::string> Goals;

  List<Ref<MasterMonster>> GetMonsterList() const;  // for the preview
};
