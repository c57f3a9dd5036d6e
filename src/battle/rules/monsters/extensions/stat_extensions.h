#pragma once

#include "battle/rules/monsters/monster_effects.h"

// Monster skill extensions that change monsters' stats and attack counters.

enum class MonStatType { Atk, Def, Hth, AtkTurn };

// Raises stats of the target monsters by a fixed amount plus a share of their present value.
struct MonsterStatIncrease : MonsterSkillExtension {
  double Ratio = 0;
  int64_t Fixed = 0;
  std::string Target;
  Ref<MonsterEffParticle> TargetParticle;

 protected:
  enum class Stats { Attack, Health, Both };

  void RaiseTargets(const SkillCast& cast, Stats stats) const;
  std::string DescribeRaise(const std::string& desc) const;
};

struct MSIncreaseAtk : MonsterStatIncrease {
  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

struct MSIncreaseAtkHth : MonsterStatIncrease {
  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

struct MSIncreaseHth : MonsterStatIncrease {
  void Do(const SkillCast& cast) override;
};

// Raises the growth factors along with the stats, so that later summons and splits are stronger too.
struct MSIncreaseDelta : MonsterSkillExtension {
  double Ratio = 0;
  std::string Target;
  Ref<MonsterEffParticle> TargetParticle;

  void Do(const SkillCast& cast) override;
};

// Turns a share of the damage just taken into a stat.
struct MSIncreaseStatByDamage : MonsterSkillExtension {
  static constexpr int ANY_DAMAGE_TYPE = -99;

  double Value = 0;
  MonStatType StatType = MonStatType::Atk;
  Ref<MonsterEffParticle> TargetParticle;
  int DamageType = ANY_DAMAGE_TYPE;
  int64_t IncreaseMax = std::numeric_limits<int64_t>::max();

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

// Returns attack, defence or the attack interval to its starting value.
struct MSRollBackStat : MonsterSkillExtension {
  MonStatType StatType = MonStatType::Atk;

  void Do(const SkillCast& cast) override;
};

// The caster dodges its next hits.
struct MSSetDodgeCount : MonsterSkillExtension {
  int SetValue = 0;

  void Do(const SkillCast& cast) override;
  std::string GetDesc(const std::string& desc) const override;
};

// Raises the caster's stun resistance.
struct MSDisturbStun : MonsterSkillExtension {
  double Value = 0;
  bool HideValue = false;

  void Do(const SkillCast& cast) override;
  std::string GetName(const std::string& name, const Ref<MonsterInfo>& mi) const override;
  std::string GetDesc(const std::string& desc) const override;
};

// Raises the caster's leech resistance.
struct MSDisturbLeech : MonsterSkillExtension {
  double Value = 0;

  void Do(const SkillCast& cast) override;
};

// Sets the turns between attacks for every monster of one kind.
struct MSChangeTTA : MonsterSkillExtension {
  int NewTTA = -1;
  int TargetMID = 0;
  bool ResetCTA = false;
  Ref<MonsterEffParticle> TargetParticle;

  void Do(const SkillCast& cast) override;
};

// Moves the turns left before the targets' next attack.
struct MSChangeCTA : MonsterSkillExtension {
  int Value = 0;
  std::string Target = "None";
  Ref<MonsterEffParticle> TargetParticle;

  void Do(const SkillCast& cast) override;
};

// A marker: while its skill's conditions hold, the monster lets its attack turn pass.
struct MSNoAttack : MonsterSkillExtension {
  void Do(const SkillCast&) override {}
};
