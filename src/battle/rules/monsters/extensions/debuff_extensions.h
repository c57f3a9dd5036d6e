#pragma once

#include "battle/rules/monsters/monster_debuff.h"
#include "battle/rules/monsters/monster_skill.h"

// Monster skill extensions that work on monsters' own debuffs.

// A marker: while its skill's conditions hold, the listed debuffs do not land.
struct MSDebuffImmune : MonsterSkillExtension {
  List<std::string> Immunes;

  void Do(const SkillCast&) override {}
  std::string GetDesc(const std::string& desc) const override;
  bool CheckImmune(DebuffType debuffType) const;
};

// Puts a debuff on the targets.
struct MSActiveDebuff : MonsterSkillExtension {
  ::DebuffType DebuffType = ::DebuffType::NONE;
  std::string TargetMon = "None";
  int Value = 0;
  int LifeTime = 0;
  std::string DebuffParamData = "None";  // a JSON object, as text

  void Do(const SkillCast& cast) override;
};

// Ends the targets' debuffs of the listed kinds, or "All" of them.
struct MSRemoveDebuff : MonsterSkillExtension {
  List<std::string> TargetDebuffs;
  std::string TargetMon = "None";

  void Do(const SkillCast& cast) override;
};

// Weakens the caster's debuffs of one kind.
struct MSResistDebuff : MonsterSkillExtension {
  ::DebuffType DebuffType = ::DebuffType::NONE;
  double Resistance = 0;

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};
