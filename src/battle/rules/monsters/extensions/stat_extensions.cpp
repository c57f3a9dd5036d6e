/*
 * Changes monsters' stats, resistances, dodges and attack counters directly on MonsterInfo and
 * reports them in stat-change messages. The messages carry the resulting values, so a stat has to
 * be changed before it is put into one. EmitStatChange shows the particle and then emits the
 * message for the target; EmitCounterChange builds on it for the two effects that move attack
 * counters.
 */
#include "battle/rules/monsters/extensions/stat_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/client_util.h"
#include "data/master/master_monster.h"

namespace {

// The product is formed in double, so a stat beyond 2^53 loses its lowest digits. A negative ratio
// gives a negative share.
int64_t ShareOf(double ratio, int64_t stat) { return ToInt64(ratio * stat); }

Ref<GameMessage> EmitStatChange(const SkillCast& cast, const Ref<MonsterInfo>& target,
                                const Ref<MonsterEff>& particle = nullptr) {
  cast.Show(particle, target);
  return cast.EmitFor(target, MessageType::MonsterStatChanged);
}

// Copies the target as it stands, so the callers set the counters first.
Ref<GameMessage> EmitCounterChange(const SkillCast& cast, const Ref<MonsterInfo>& target,
                                   const Ref<MonsterEff>& particle) {
  const Ref<GameMessage> message = EmitStatChange(cast, target, particle);
  message->Set("Attack", target->attack)->Set("Health", target->health)->Set("CurrentHP", target->CurrentHP);
  message->Set("CurrentTurnToAtk", target->currentTurnToAtk)->Set("TurnToAtk", target->TurnToAtk);
  message->Add(cast.master.GetUpdateMonActionMsg(target));
  return message;
}

}  // namespace

void MonsterStatIncrease::RaiseTargets(const SkillCast& cast, Stats stats) const {
  // Each stat grows by a share of itself. With Ratio 0.5 and Fixed 10, health 200 becomes 310 and
  // 100 current hit points become 160; a monster at full health stays full.
  const auto raise = [&](int64_t& stat) { return stat += Fixed + ShareOf(Ratio, stat); };
  for (const auto& target : GetTargetMonsters(cast.master, cast.caster, Target)) {
    const Ref<GameMessage> message = EmitStatChange(cast, target, TargetParticle);
    if (stats != Stats::Health) message->Set("Attack", raise(target->attack));
    if (stats != Stats::Attack)
      message->Set("Health", raise(target->health))->Set("CurrentHP", raise(target->CurrentHP));
    message->Set("Ratio", Ratio)->Set("Fixed", Fixed);
  }
}

std::string MonsterStatIncrease::DescribeRaise(const std::string& desc) const {
  const Value blank = "";
  // Blanks the part that plays no role: a zero ratio leaves the fixed amount, a zero fixed amount
  // leaves the ratio. If both are zero, the text shows 0 for the fixed amount.
  return ClientUtil::GetLocalStr(desc, false, Ratio == 0 ? blank : Ratio, Ratio != 0 && Fixed == 0 ? blank : Fixed);
}

void MSIncreaseAtk::Do(const SkillCast& cast) { RaiseTargets(cast, Stats::Attack); }

std::string MSIncreaseAtk::GetDesc(const std::string& desc) const { return DescribeRaise(desc); }

void MSIncreaseAtkHth::Do(const SkillCast& cast) { RaiseTargets(cast, Stats::Both); }

std::string MSIncreaseAtkHth::GetDesc(const std::string& desc) const { return DescribeRaise(desc); }

void MSIncreaseHth::Do(const SkillCast& cast) { RaiseTargets(cast, Stats::Health); }

void MSIncreaseDelta::Do(const SkillCast& cast) {
  for (const auto& target : GetTargetMonsters(cast.master, cast.caster, Target)) {
    // The factors matter to monsters spawned later, so the present stats are raised separately
    // below. Repeated casts compound: a Ratio of 0.5 takes an attack of 100 to 150 and then to
    // 225.
    target->AttackDelta *= Ratio + 1;
    target->HealthDelta *= Ratio + 1;
    target->attack += ShareOf(Ratio, target->attack);
    target->health += ShareOf(Ratio, target->health);
    target->CurrentHP += ShareOf(Ratio, target->CurrentHP);

    const Ref<GameMessage> message = EmitStatChange(cast, target, TargetParticle);
    message->Set("AttackDelta", target->AttackDelta)->Set("HealthDelta", target->HealthDelta);
    message->Set("Attack", target->attack)->Set("Health", target->health)->Set("CurrentHP", target->CurrentHP);
    message->Set("Ratio", Ratio);
  }
}

void MSIncreaseStatByDamage::Do(const SkillCast& cast) {
  MonsterInfo& mi = *cast.caster;
  const Ref<GameMessage> hit = GameMaster::GetDamageMsg(cast.context, mi.ID);
  if (!hit) return;
  // The cap applies to the gain of one cast, not to the sum over several. With Value 0.2, damage
  // 500 and IncreaseMax 80, the share of 100 is cut to 80.
  const int64_t amount = std::min(IncreaseMax, ShareOf(Value, hit->Get(RuleValue::Damage)));
  if (amount == 0) return;
  if (DamageType != ANY_DAMAGE_TYPE && hit->Get(RuleValue::DamageType) != DamageType) return;

  // The fields below need the type `::Value`; the bare name would mean this struct's own ratio.
  MessageValues changed;
  switch (StatType) {
    case MonStatType::Atk: changed.Set("Attack", ::Value(mi.attack += amount)); break;
    case MonStatType::Def:
      // Defence is 32 bits wide. The sum is formed in 64 bits and then wrapped, which avoids
      // signed overflow.
      mi.defence = WrapToInt32(int64_t{mi.defence} + WrapToInt32(amount));
      changed.Set("Defence", ::Value(mi.defence));
      break;
    case MonStatType::Hth:
      changed.Set("Health", ::Value(mi.health += amount));
      changed.Set("CurrentHP", ::Value(mi.CurrentHP += amount));
      break;
    // Other stats leave before the particle is shown or a message is sent.
    default: return;
  }
  const Ref<GameMessage> message = EmitStatChange(cast, cast.caster, TargetParticle);
  // The assignment replaces all the parameters, so Fixed and DamageGaugeValue have to be set after
  // it.
  if (message->Shown()) message->Params = changed;
  message->Set("Fixed", amount)->Set("DamageGaugeValue", mi.damageGaugeValue);
}

std::string MSIncreaseStatByDamage::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, Value, IncreaseMax);
}

void MSRollBackStat::Do(const SkillCast& cast) {
  const Ref<MonsterInfo>& mi = cast.caster;
  switch (StatType) {
    case MonStatType::Atk:
      cast.master.RollBackAttack(mi);
      EmitStatChange(cast, mi)->Set("Attack", mi->attack);
      break;
    case MonStatType::Def:
      cast.master.RollBackDefence(mi);
      EmitStatChange(cast, mi)->Set("Defence", mi->defence);
      break;
    case MonStatType::AtkTurn:
      mi->TurnToAtk = mi->GetMasterMonster()->Turn;
      // The counter is only ever lowered here: back at an interval of 3, a monster with 4 turns
      // left gets 3, and one with 2 left keeps 2.
      mi->currentTurnToAtk = std::min(mi->TurnToAtk, mi->currentTurnToAtk);
      EmitStatChange(cast, mi)->Set("TurnToAtk", mi->TurnToAtk)->Set("CurrentTurnToAtk", mi->currentTurnToAtk);
      break;
    default: break;
  }
}

void MSSetDodgeCount::Do(const SkillCast& cast) {
  // Replaces what is left instead of adding to it: 2 dodges left and a SetValue of 3 make 3.
  cast.caster->dodgeCount = SetValue;
  EmitStatChange(cast, cast.caster)->Set("DodgeCount", SetValue);
}

std::string MSSetDodgeCount::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, SetValue);
}

void MSDisturbStun::Do(const SkillCast& cast) {
  // Casts add up: 0.2 twice makes 0.4, and no upper limit is applied here.
  cast.caster->StunResist += Value;
  EmitStatChange(cast, cast.caster)->Set("StunResist", cast.caster->StunResist);
}

std::string MSDisturbStun::GetName(const std::string& name, const Ref<MonsterInfo>&) const {
  const std::string plain = ClientUtil::GetLocalStr(name);
  // The resistance is written as a percentage, so 0.255 reads 25.5%.
  return HideValue ? plain : Format("{0} ({1:#0.##%})", plain, Value);
}

std::string MSDisturbStun::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, Value, Value);
}

void MSDisturbLeech::Do(const SkillCast& cast) {
  cast.caster->LeechResist += Value;
  EmitStatChange(cast, cast.caster)->Set("LeechResist", cast.caster->LeechResist);
}

void MSChangeTTA::Do(const SkillCast& cast) {
  // A negative interval, the default, means there is nothing to set; 0 is accepted.
  if (NewTTA < 0) return;
  for (const auto& target : cast.master.UntreatedMonsters()) {
    if (target->MasterMonsterID != TargetMID) continue;
    // Asked before the interval changes, so the answer is about the monster as it was.
    const bool restart = ResetCTA || target->IsPacifist();
    target->TurnToAtk = NewTTA;
    // With a NewTTA of 2, a monster with 4 turns left gets 2 and one with 1 left keeps 1. A
    // restart gives 2 in both cases.
    target->currentTurnToAtk = restart ? NewTTA : std::min(NewTTA, target->currentTurnToAtk);
    EmitCounterChange(cast, target, TargetParticle);
  }
}

void MSChangeCTA::Do(const SkillCast& cast) {
  if (Value == 0) return;
  for (const auto& target : GetTargetMonsters(cast.master, cast.caster, Target)) {
    if (target->IsPacifist()) continue;
    // Stays between 1 and the interval, so this effect can bring an attack close but not use up
    // the last turn. With an interval of 3 and 2 turns left, a Value of -5 gives 1 and +5 gives 3.
    target->currentTurnToAtk = Clamp(target->currentTurnToAtk + Value, 1, target->TurnToAtk);
    EmitCounterChange(cast, target, TargetParticle)->Set("DamageGaugeValue", target->damageGaugeValue);
  }
}
