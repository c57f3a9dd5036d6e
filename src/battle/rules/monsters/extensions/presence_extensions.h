#pragma once

#include "battle/engine/game_master.h"
#include "battle/rules/monsters/monster_effects.h"

// Monster skill extensions that bring monsters onto the stage or take them off it.

// Calls monsters, each drawn at random from a list, to the summoner's side.
struct MSSummon : MonsterSkillExtension {
  int MaxSummonCnt = 5;  // the most living monsters of the listed kinds after the summon
  int SummonCount = 1;
  int MasterMonsterID = -1;  // short for a list of one
  int SummonerMID = -1;      // 0 or more: a monster of this kind summons instead of the caster
  std::string Position;      // "Left", "Right", "First" or "Last"; anything else alternates sides
  List<int> MasterMonsterIDs;
  Ref<MonsterEffParticle> SummonerParticle;
  Ref<MonsterEffParticle> SummoneeParticle;
  GameMaster::SummonType SummonType = GameMaster::SummonType::Call;

  void Do(const SkillCast& cast) override;
  std::string GetName(const std::string& name, const Ref<MonsterInfo>& mi) const override;
  std::string GetDesc(const std::string& desc) const override;
};

// Calls each listed monster that has never been on the stage to its place in the list.
struct MSSummonInOrder : MonsterSkillExtension {
  List<int> MasterMonsterIDs;
  Ref<MonsterEffParticle> SummonerParticle;
  Ref<MonsterEffParticle> SummoneeParticle;
  Ref<MonsterPlayAnimation> SummoneeAnimation;
  GameMaster::SummonType SummonType = GameMaster::SummonType::Call;

  void Do(const SkillCast& cast) override;
};

// Fresh copies of the caster appear on both sides of it.
struct MSSplit : MonsterSkillExtension {
  int Count = 2;

  void Do(const SkillCast& cast) override;
};

// The caster leaves the battle.
struct MSRetreat : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};

// Every living monster of one kind leaves the battle.
struct MSRetreatOther : MonsterSkillExtension {
  int TargetMonID = -1;  // a master monster id

  void Do(const SkillCast& cast) override;
};

// Every living monster leaves the battle.
struct MSRetreatStage : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};

// The caster dies by its own hand.
struct MSMonsterDie : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};

// Kills every other monster, past their invincibility and their dying reactions.
struct MSKillOthers : MonsterSkillExtension {
  void Do(const SkillCast& cast) override;
};
