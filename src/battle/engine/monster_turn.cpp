// What one monster does in the monsters' turn.

#include "battle/engine/engine_support.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "battle/rules/monsters/extensions/stat_extensions.h"

using namespace EngineSupport;

namespace {

// The original attack decides, so a monster whose attack was cut to 0 by a debuff still goes
// through its attack.
bool CanAttack(const GameMaster& engine, const Ref<MonsterInfo>& monster) {
  return !monster->IsPacifist() && monster->originalAttack > 0 && !monster->HasSkill(SkillType::NoAttack) &&
         !monster->HasActivatedSkill<MSNoAttack>(engine.battleStatus, MonsterEvent::None);
}

// The view plays these reactions at the moment of impact, so they travel apart from the children.
void RaiseOnAttack(GameMaster& engine, const Ref<MonsterInfo>& monster, const Ref<GameMessage>& attack) {
  // The reactions are hung on the attack only when there are some, so a reader must expect the key
  // to be absent.
  if (monster->treated) return;
  const auto reactions = engine.NewMessage();
  engine.OnMonsterEvent(monster, MonsterEvent::OnAttack, reactions);
  if (!reactions->children.Empty()) attack->Set("OnAttackMessage", reactions);
}

bool RollReflexArmor(GameMaster& engine) {
  if (!engine.IsUserAlive()) return false;
  // Only the exact type counts, not types derived from it, and just those artifacts draw a random
  // number. A value of 0.3 succeeds on a draw of 0.25 but not on 0.3.
  return engine.User()->Artifacts.Any([&](const Ref<Artifact>& artifact) {
    return artifact.IsExactly<ReflexArmor>() && artifact->Value > engine.RandomValue();
  });
}

// Every dodge buff draws, even after one has succeeded: replays count on it.
bool RollDodge(GameMaster& engine, const Ref<GameMessage>& result) {
  bool dodged = false;
  for (const auto& buff : engine.BuffsOfType(BuffType::Dodge)) {
    // Each buff that succeeds adds its own message, so one attack can show several dodges.
    if (!(buff->value > engine.RandomValue())) continue;
    dodged = true;
    result->Add(engine, MessageType::DodgeActivated)->Card(buff->ownerCardID)->Set("MasterSkillID", buff->skillID);
  }
  return dodged;
}

bool HoldsSoulStone(const BattleUser& user, CardAttribute element) {
  return (element == CardAttribute::Fire && user.HasArtifact<FireSoulStoneOld>()) ||
         (element == CardAttribute::Water && user.HasArtifact<WaterSoulStoneOld>()) ||
         (element == CardAttribute::Earth && user.HasArtifact<EarthSoulStoneOld>());
}

// Relies on the three basic elements standing next to each other in the enum, with Fire first and
// Earth last.
bool IsBasicElement(CardAttribute element) { return element >= CardAttribute::Fire && element <= CardAttribute::Earth; }

// A stone doubles the attacks of the element that beats it and turns those of its own element into healing.
int64_t ApplySoulStones(GameMaster& engine, CardAttribute element, int64_t damage, const Ref<GameMessage>& result) {
  if (!IsBasicElement(element)) return damage;
  const auto user = engine.User();
  // Steps back by one around the ring of three: 1 gives 0, 2 gives 1, and 0 wraps round to 2.
  const auto beaten = static_cast<CardAttribute>((static_cast<int>(element) + 2) % 3);
  if (HoldsSoulStone(*user, beaten)) damage *= 2;
  if (!HoldsSoulStone(*user, element)) return damage;
  // The doubling above comes first, so with both stones held an attack of 100 heals from 200,
  // times the heal ratio. The amount is saturated because the damage is 64 bits wide and healing
  // takes 32.
  result->Add(user->Heal(engine, SaturateToInt32(damage * engine.battleStatus->UserHealRaito), false));
  return 0;
}

void Reflect(GameMaster& engine, const Ref<MonsterInfo>& monster, const Ref<GameMessage>& attack) {
  const CardAttribute element = monster->GetAtb();
  const auto reflects = [&](const Ref<UserBuff>& buff) {
    // The reflect buffs must follow ReflectFire in the same order as the elements, since the
    // distance is compared with the element's number. The element check keeps other attributes
    // from matching an unrelated buff type by chance.
    const int offset = static_cast<int>(buff->buffType) - static_cast<int>(BuffType::ReflectFire);
    return buff->buffType == BuffType::ReflectAll || (IsBasicElement(element) && offset == static_cast<int>(element));
  };
  for (const auto& buff : engine.User()->userBuffList.Where(reflects)) {
    // Asked again for each buff, because the reflections before it have already been dealt.
    if (monster->treated) continue;
    // Based on the monster's attack, not on the damage the player took: an attack of 300 and a
    // value of 0.5 reflect 150, even if a shield held the blow.
    const int64_t damage = ToInt64(monster->attack * buff->value);
    attack->Add(engine.DamageDeal(EMPTY_ID, monster, damage, monster->GetAtb(), 0, "ForceDamage", true));
  }
  for (const auto& artifact : OfKind<ReflectArtifact>(engine.User()->Artifacts)) {
    attack->Add(artifact->Do(engine, monster));
  }
}

bool ClearsAfterAttack(const Ref<MonsterInfo>& monster, std::string_view stat) {
  return monster->GetSkills().Any([&](const auto& row) { return row->UntilAtk && row->ClearType == stat; });
}

// The debuff is spent, and leaves at the next count-down without giving anything back.
void Neutralize(const Ref<MonsterDebuff>& debuff) {
  debuff->lifeTime = 1;
  debuff->value = 0;
}

}  // namespace

void GameMaster::MonsterAction(const Ref<MonsterInfo>& mi, const Ref<GameMessage>& parent) {
  // Freeze and the invincible stun end the turn before poison is counted, so it does no harm
  // meanwhile. Plain stun and sleep are checked after it: the poison hurts, but the attack counter
  // stands still.
  if (mi->HasDebuff(DebuffType::Freeze) > 0 || mi->HasDebuff(DebuffType::InvincibleStun) > 0) return;
  if (mi->HasDebuff(DebuffType::Poison) > 0) {
    // All poison debuffs are summed into one hit, so 30 and 20 arrive as a single 50.
    const int64_t poison = mi->debuffs.Sum([](const auto& debuff) -> int64_t {
      return debuff->debuffType == DebuffType::Poison ? ToInt64(debuff->value) : 0;
    });
    parent->Add(OnMonsterPoisonDamaged(poison, mi));
  }
  if (mi->HpBelowZero() || mi->HasDebuff(DebuffType::Stun) > 0 || mi->HasDebuff(DebuffType::Sleep) > 0) return;

  // At 3 the counter drops to 2 and the monster waits; at 1 it drops to 0 and the monster acts.
  // The acting branches set it back to TurnToAtk.
  mi->currentTurnToAtk -= 1;
  const auto action = mi->currentTurnToAtk > 0 ? MonsterTurnAction(mi)
                      : CanAttack(*this, mi)   ? MonsterAttackAction(mi)
                                               : MonsterNoAttackAction(mi);
  action->Add(GetUpdateMonActionMsg(mi));
  // Raised after waiting, attacking and idling alike, and its messages land inside the action.
  OnMonsterEvent(mi, MonsterEvent::TurnPassed, action);
  parent->Add(action);
}

Ref<GameMessage> GameMaster::MonsterTurnAction(const Ref<MonsterInfo>& mi) {
  return NewMessage(MessageType::MonsterTurnPass)->Set(RuleValue::MonID, mi->ID)->Set("TTA", mi->currentTurnToAtk);
}

Ref<GameMessage> GameMaster::MonsterNoAttackAction(const Ref<MonsterInfo>& mi) {
  const auto result = NewMessage();
  OnMonsterEvent(mi, MonsterEvent::BeforeAttack, result);
  // The BeforeAttack event can end the monster's life. Then only that event's messages go out, and
  // the counter is not reset.
  if (!mi->IsLiving()) return result;

  mi->currentTurnToAtk = mi->TurnToAtk;
  const auto idle = result->Add(*this, MessageType::MonsterNoAttack);
  idle->Set(RuleValue::MonID, mi->ID)->Set("CurrentTurnToAtk", mi->currentTurnToAtk);
  // A monster that cannot attack still raises the attack events, so skills tied to them work
  // without a blow.
  RaiseOnAttack(*this, mi, idle);
  idle->Add(MakeUserBuffPacket());
  if (!mi->treated) OnMonsterEvent(mi, MonsterEvent::AfterAttack, idle);
  return result;
}

Ref<GameMessage> GameMaster::MonsterAttackAction(const Ref<MonsterInfo>& mi) {
  const auto result = NewMessage();
  OnMonsterEvent(mi, MonsterEvent::BeforeAttack, result);
  if (!mi->IsLiving()) return result;

  const auto user = User();
  int64_t damage = DamageFromUserBuff(mi->GetAtb(), mi->attack);
  // The armor is rolled first, and its success skips the dodge rolls altogether. Changing this
  // order would change which random numbers later rolls receive.
  const bool missed = RollReflexArmor(*this);
  const bool dodged = !missed && RollDodge(*this, result);
  const bool landed = !missed && !dodged;
  const bool cutsLifeOnly = mi->HasSkill(SkillType::CutLifeOnly);
  int64_t damageOnHealth = 0;
  if (landed) {
    // The stones work before the shield: a doubled blow strikes the shield doubled, and one turned
    // into healing reaches it as 0. Such a blow still counts as landed.
    damage = ApplySoulStones(*this, mi->GetAtb(), damage, result);
    mi->atkOnHealth = DamageOnShield(damage);
    // The event comes before the hit points fall, and atkOnHealth is read again after it, so a
    // change made to it during the event counts.
    OnUserEvent(result, "DamagedOnHealth");
    // An attack of this kind takes no hit points here, though the shield has already been struck
    // with the full damage.
    damageOnHealth = cutsLifeOnly ? 0 : mi->atkOnHealth;
    user->Damage(damageOnHealth);
  } else {
    mi->atkOnHealth = 0;
  }
  mi->currentTurnToAtk = mi->TurnToAtk;

  const auto attack = result->Add(*this, MessageType::MonsterAttack);
  // After a miss or a dodge this still holds the computed damage; the flags and DamageOnHealth
  // below tell that nothing reached the player.
  attack->Set(RuleValue::RealDamage, cutsLifeOnly ? 0 : damage)->Set("Attack", cutsLifeOnly ? 0 : mi->attack);
  attack->Set(RuleValue::MonID, mi->ID)->Set(RuleValue::Atb, static_cast<int>(mi->GetAtb()));
  // Read after the damage was applied, so the view gets the final values and need not work them
  // out.
  attack->Set("NewHP", user->currentHP)->Set("NewMaxHP", user->maxHP)->Set("NewShield", user->GetShieldValue());
  attack->Set(RuleValue::Missed, missed)->Set(RuleValue::Dodge, dodged)->Set(RuleValue::DamageOnHealth, damageOnHealth);
  attack->Add(MakeUserBuffPacket());
  RaiseOnAttack(*this, mi, attack);
  if (IsUserAlive()) {
    // The hit event needs a landed blow, while the one after it also follows a miss or a dodge.
    if (landed) OnUserEvent(attack, "OnHitFromMonster");
    OnUserEvent(attack, "AfterMonsterAttack");
  }
  // A dodged attack is reflected all the same.
  if (!missed && IsUserAlive()) Reflect(*this, mi, attack);
  ActivateFieldThenHand(*this, "AfterMonsterAttack", attack);

  // The rollback waits until the blow and its reflection have used the changed attack, and comes
  // before AfterAttack so that what this event does to the stats is not wiped.
  if (mi->attack != mi->originalAttack && ClearsAfterAttack(mi, "Atk")) RollBackAttack(mi);
  if (mi->defence != mi->originalDefence && ClearsAfterAttack(mi, "Def")) RollBackDefence(mi);
  if (!mi->treated) OnMonsterEvent(mi, MonsterEvent::AfterAttack, attack);

  for (const auto& shield : BuffsOfType(BuffType::StackShield)) {
    // Counts attacks, whether they land or not, and starts over after passing 0. With a maxValue
    // of 2 it runs 2, 1, 0 and back to 2.
    shield->value -= 1;
    if (shield->value < 0) shield->value = shield->maxValue;
  }
  // A second packet is needed because the stack shields changed after the one inside the attack
  // was made.
  result->Add(MakeUserBuffPacket());
  return result;
}

void GameMaster::RollBackAttack(const Ref<MonsterInfo>& mi) {
  // Raises and cuts vanish together. The debuffs behind the cuts are spent too, or their end would
  // give back attack that has already been restored.
  mi->attack = mi->originalAttack;
  for (const auto& debuff : mi->debuffs.Where(&MonsterDebuff::IsAtkDecrease)) Neutralize(debuff);
}

void GameMaster::RollBackDefence(const Ref<MonsterInfo>& mi) {
  mi->defence = mi->originalDefence;
  for (const auto& debuff : mi->debuffs.Where(&MonsterDebuff::IsDefDecrease)) Neutralize(debuff);
}

void GameMaster::RollBackHelth(const Ref<MonsterInfo>& mi) {
  // The share must be taken before the maximum is overwritten. At 75 of 200 with an original 100,
  // the monster keeps 0.375 and ends at 37, rounded down.
  const float share = static_cast<float>(mi->CurrentHP) / static_cast<float>(mi->health);
  mi->health = mi->originalHealth;
  mi->CurrentHP = FloorToInt(share * static_cast<float>(mi->originalHealth));
}
