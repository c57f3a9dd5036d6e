/*
 * Heals and hurts monsters, and adjusts the damage of hits while they land. Do runs when a skill
 * fires; OnDamage is consulted during a hit and changes the damage through its reference. The
 * damage cap needs both: Do resets the running total in DamageInTurn, and OnDamage adds to it.
 * Regeneration likewise keeps its count on the monster.
 */
#include "battle/rules/monsters/extensions/health_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/client_util.h"
#include "core/util.h"

void MSRecover::Do(const SkillCast& cast) {
  for (const auto& target :
       GetTargetMonsters(cast.master, cast.caster, Target).Where(std::not_fn(&MonsterInfo::treated))) {
    // Rounded down and limited to the 32-bit range: 0.25 of 1001 heals 250.
    cast.Append(target->RecoverHP(cast.master, SaturateToInt32(std::floor(Ratio * target->health))));
    cast.Show(TargetParticle, cast.caster);
  }
}

std::string MSRecover::GetDesc(const std::string& desc) const { return ClientUtil::GetLocalStr(desc, false, Ratio); }

void MSRegenHP::Do(const SkillCast& cast) {
  const Ref<MonsterInfo>& mi = cast.caster;
  if (mi->regenCount >= MaxRegenCount) return;

  if (RegenType == "LostHP") {
    // Returning here leaves regenCount alone, so a monster at full health does not use up a
    // regeneration.
    if (mi->CurrentHP >= mi->health) return;
    cast.Append(mi->RecoverHP(cast.master, mi->health - mi->CurrentHP));
  } else if (RegenType == "MaxHP") {
    cast.Append(mi->RecoverHP(cast.master, mi->health));
  } else if (RegenType == "Mine") {
    // The count is still the old one, so the first regeneration takes Fibonacci term 1 and the
    // next term 2, each divided by ComfortRatio.
    const double delta = Util::Fibonacci(mi->regenCount + 1) / cast.Battle()->ComfortRatio;
    mi->SetDelta(delta, delta);
  }
  // Raised only after the amount is worked out, because "Mine" depends on it.
  ++mi->regenCount;
  cast.Emit(MessageType::Regen)->Show("MonsterInfo", mi);
}

void MSChangeCurrentHP::Do(const SkillCast& cast) {
  if (Ratio == 1 && Fixed == 0) return;
  const Ref<MonsterInfo>& mi = cast.caster;
  // Capped at the maximum, then lifted to at least 1: 150 with a Ratio of 0.5 and Fixed of -100
  // gives -25, so 1 remains.
  mi->CurrentHP = std::max<int64_t>(1, std::min(ToInt64(Fixed + Ratio * mi->CurrentHP), mi->health));

  const Ref<GameMessage> message = cast.EmitFor(mi, MessageType::MonsterStatChanged);
  message->Set("Health", mi->health)->Set("CurrentHP", mi->CurrentHP);
  message->Set("Fixed", Fixed)->Set("DamageGaugeValue", mi->damageGaugeValue);
}

std::string MSChangeCurrentHP::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, Ratio, Fixed);
}

void MSDamageToMonster::Do(const SkillCast& cast) {
  // A positive override replaces the scaled power entirely.
  const int64_t damage = DamageOverride > 0 ? DamageOverride : cast.ScaledPower(AtkRatio, HealthRatio);
  if (damage <= 0) return;

  // A monster that is chosen both by the word and by its kind is hit twice.
  List<Ref<MonsterInfo>> victims = GetTargetMonsters(cast.master, cast.caster, target);
  victims.AddRange(cast.master.UntreatedMonsters().Where(
      [&](const Ref<MonsterInfo>& monster) { return monster->MasterMonsterID == TargetMonMID; }));
  for (const auto& victim : victims) cast.Append(HitByMonster(cast.master, victim, damage));
}

void MSLimitTotalDamageInTurn::Do(const SkillCast& cast) { cast.caster->DamageInTurn = 0; }

void MSLimitTotalDamageInTurn::OnDamage(const SkillCast& cast, int64_t& damage, int) const {
  // Several limits count into one total, so it can already lie above this one.
  const int64_t allowance = std::max<int64_t>(0, ToInt64(GetValue(cast.caster)) - cast.caster->DamageInTurn);
  if (allowance == 0) cast.Show(OnDamageEff, cast.caster);
  // With a cap of 500 and 450 already taken, a hit of 200 is cut to 50. The total grows by the cut
  // damage, so the next hit does 0.
  damage = std::min(allowance, damage);
  cast.caster->DamageInTurn += damage;
}

std::string MSLimitTotalDamageInTurn::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, Value);
}

double MSLimitTotalDamageInTurn::GetValue(const Ref<MonsterInfo>& mi) const {
  // Based on originalHealth, so later changes to health do not move the cap.
  return ValueType == "MaxHP" ? Value * mi->originalHealth : Value;
}

void MSAbsorbDamage::OnDamage(const SkillCast& cast, int64_t& damage, int damageType) const {
  const bool absorbs = AbsorbType == "All" || (AbsorbType == "Poison" && damageType == POISON_DAMAGE_TYPE);
  if (!absorbs) return;
  // The heal must come before the reset, or it would restore 0.
  cast.Append(cast.caster->RecoverHP(cast.master, damage));
  damage = 0;
}
