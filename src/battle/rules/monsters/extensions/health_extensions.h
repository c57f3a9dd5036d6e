#pragma once

#include "battle/rules/monsters/monster_effects.h"

// Monster skill extensions that heal or hurt monsters, or soften the hits they take.

// Heals the targets by a share of their maximum.
struct MSRecover : MonsterSkillExtension {
  double Ratio = 0;
  std::string Target;
  Ref<MonsterEffParticle> TargetParticle;

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

// Regenerates the caster, a limited number of times.
struct MSRegenHP : MonsterSkillExtension {
  int MaxRegenCount = 0;
  std::string RegenType;  // "LostHP", "MaxHP" or "Mine"

  void Do(const SkillCast& cast) override;
};

// Sets the caster's hit points, never below 1.
struct MSChangeCurrentHP : MonsterSkillExtension {
  double Ratio = 1.0;
  int64_t Fixed = 0;

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

// Deals fixed damage to monsters.
struct MSDamageToMonster : MonsterSkillExtension {
  std::string target = "None";
  double AtkRatio = 0;
  double HealthRatio = 0;
  int DamageOverride = 0;
  int TargetMonMID = -1;

  void Do(const SkillCast& cast) override;
};

// An extension that the monster consults while it takes a hit, and that may lower the damage.
struct MSE_OnDamage : MonsterSkillExtension {
  // The cast's context is the message of the hit.
  virtual void OnDamage(const SkillCast& cast, int64_t& damage, int damageType) const = 0;
};

// Caps the damage the caster takes between two firings of the skill.
struct MSLimitTotalDamageInTurn : MSE_OnDamage {
  double Value = 0;
  std::string ValueType;  // "MaxHP" makes Value a share of the starting hit points
  Ref<MonsterEffParticle> OnDamageEff;

  void Do(const SkillCast& cast) override;
  void OnDamage(const SkillCast& cast, int64_t& damage, int damageType) const override;
  std::string GetDesc(const std::string& desc) const override;
  double GetValue(const Ref<MonsterInfo>& mi) const;
};

// Turns damage into healing. All of its work is done while the hit lands.
struct MSAbsorbDamage : MSE_OnDamage {
  std::string AbsorbType;  // "All" or "Poison"

  void Do(const SkillCast&) override {}
  void OnDamage(const SkillCast& cast, int64_t& damage, int damageType) const override;
};
