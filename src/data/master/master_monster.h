#pragma once

#include "data/master/master_data.h"
#include "data/master/master_monster_skill.h"

// A kind of monster. A stage scales it by its own health and attack factors.
struct MasterMonster : MasterData {
  std::string Element;  // a CardAttribute name or "Random"
  std::string Tip;
  double HPPerLevel = 0;  // at a stage factor of 1
  double APPerLevel = 0;
  double DFPerLevel = 0;
  double MaxDmgRatio = 0;  // above 0, caps the damage of one hit
  double Armor = 0;
  double ExtraDamageGaugeRatio = 0;
  int Defence = 0;
  int Turn = 0;     // turns between attacks
  List<int> Skill;  // MasterMonsterSkill IDs
  bool RandomInitialTTA = false;
  float ScaleOnGameView = 1;
  int CharacterID = 0;
  int Tier = 0;
  std::string SoundType;
  int DropCardPieceID = 0;
  double PieceDropChance = 0;
  int PieceDropMax = 0;
  int PieceDropMin = 0;
  int64_t Score = 0;
  List<Value> Skills;  // MonsterSkill objects
  Value Pattern;
  int BarSize = 0;
  std::string RetreatTalk;
  std::string IdleAnim = "stand";
  bool AppearByDrop = true;

  std::string GetSoundPath(const std::string& format, int num) const;
  std::string GetSoundPath(const std::string& format, int min, int max) const;
  std::string DamageSound() const;
  std::string DieSound() const;
  std::string AttackSound() const;
  std::string WaitSound() const;

  std::string GetAllSkillName() const;
  std::string GetAllSkillDesc() const;

  bool HasSkillCondition(MonsterEvent cndt) const;
  bool HasSkillDo(const std::type_info& type) const;  // an action of exactly that class

  // Whether it runs away rather than fights; previews leave such monsters out.
  bool IsPasserBy() const;
};

// A monster with the base values of a player's own.
struct MasterUserMonster : MasterMonster {
  double BaseHP = 0;
  double BaseAP = 0;
};

// Every monster of every stage, repeats kept.
List<Ref<MasterMonster>> MonstersOfStages(const StageList& stages);
// Each kind once, in the order of first appearance.
List<Ref<MasterMonster>> DistinctMonstersOfStages(const StageList& stages);
