/*
 * Carries out the card words that strike monsters or make a card attack. The table at the end ties
 * each word to a function, which the skill interpreter calls once per target. A function reads its
 * numbers from the step, has the engine deal the blows and hangs the resulting messages under the
 * step's parent, so the order of adding is the order of the messages. Words that may find nobody
 * to hit report failure, which stops the whole skill; the others always count as done.
 */
#include "battle/rules/artifacts/artifact_family.h"
#include "battle/rules/cards/card_magic.h"
#include "data/master/master_card.h"

using namespace EngineSupport;

namespace {

// A card under "ChangeAtbSuper" strikes with the element that beats the monster's.
void AdaptElement(const CardMagicStep& step, const Ref<CardInfoInBattle>& card, const Ref<MonsterInfo>& monster,
                  CardAttribute& element) {
  // The elements 0, 1 and 2 form a ring in which the next one wins: against 1 the answer is 2,
  // against 2 it is (2 + 1) % 3 = 0.
  const CardAttribute strong{(static_cast<int>(monster->GetAtb()) + 1) % 3};
  if (strong == element || !card->HasSkill("ChangeAtbSuper")) return;
  // Written through the reference, so the caller keeps the new element for its next blows, and a
  // message goes out only when the element really changes.
  element = strong;
  step.parent->Add(step.master, MessageType::ChangeCardAtb)->Card(card->ID)->Set(RuleValue::Atb, element);
}

// The nearest monster still standing on each side, left first.
List<Ref<MonsterInfo>> StandingNeighbours(const List<Ref<MonsterInfo>>& row, const Ref<MonsterInfo>& monster) {
  List<Ref<MonsterInfo>> neighbours;
  for (int direction : {-1, 1}) {
    int index = row.IndexOf(monster) + direction;
    while (row.HasIndex(index) && !row[index]->IsLiving()) index += direction;
    if (row.HasIndex(index)) neighbours.Add(row[index]);
  }
  return neighbours;
}

// One blow that hops from monster to monster, up to P2 times. Damage and hit count are read once,
// before the first blow, so nothing that happens on the way changes them.
void BounceAttack(const CardMagicStep& step) {
  GameMaster& master = step.master;
  const auto bounce = master.NewMessage(MessageType::BounceAttack)->Card(step.target->ID);
  bounce->Set("AttackParticle", step.OwnExtra("AttackParticle").ToString());
  bounce->Set("AttackParticleSpeed", step.OwnExtra("AttackParticleSpeed").To<float>());
  const int64_t damage = ToInt64(step.P1());
  const int hits = ToInt32(step.P2());
  CardAttribute element = step.target->GetAtb(step.State());

  Ref<MonsterInfo> victim;
  if (hits > 0 && !master.UntreatedMonsters().Empty()) {
    victim = master.GetMonTargets(step.skill).GetOr(0);
    // The random draw is spent only when the skill's own targeting finds nobody.
    if (!victim) victim = step.State()->PickRandom(master.UntreatedMonsters());
    // The element is adapted to the first victim only; later hops keep it.
    AdaptElement(step, step.target, victim, element);
  }
  for (int hit = 1; victim; ++hit) {
    CheckRound(hit);
    // Taken before the blow, so the victim's place in the row can still be found if the blow
    // changes the list.
    const auto row = master.UntreatedMonsters();
    const auto blow = master.DamageDeal(step.target->ID, victim, damage, element, 0, "ForceDamage", false);
    victim->AfterDamage(master, blow, step.target, false, blow);
    bounce->Add(blow);
    const auto neighbours = StandingNeighbours(row, victim);
    // With 3 hits, a next victim is picked after hits 1 and 2 and none after 3, which ends the
    // loop. The bounce may return to a monster it has hit before, but it ends early when no
    // neighbour stands.
    victim = hit < hits && !neighbours.Empty() ? step.State()->PickRandom(neighbours) : nullptr;
  }
  step.parent->Add(bounce);
}

// Serves the three "Attack" words, which differ only in where the card goes afterwards.
void Attack(const CardMagicStep& step) {
  GameMaster& master = step.master;
  const int cardID = step.target->ID;
  // The deck is asked before RemoveCard, while the card's place can still be told.
  if (step.State()->deck.Contains(cardID)) master.FromDeckProcess(step.parent, step.target);
  master.RemoveCard(cardID);
  const bool useMultiplier = step.Extra("UseMultiplier").value_or(true).To<bool>();
  const auto attack = step.ForceAttack(cardID, useMultiplier, step.Flag("IgnoreDie"));
  attack->Set("AtkOrder", step.targetIndex);

  if (step.WordHas("ToDeck")) {
    // "AttackAfterGoToDeck" ends up here, through the "ToDeck" in its name.
    attack->Add(master.InsertIntoDeck(step.target, false));
  } else if (step.WordHas("Destroy") && step.TargetIsInBattle()) {
    // Battle membership is asked after the attack, since the attack itself may have taken the card
    // out; such a card goes through UseCard instead.
    attack->Add(master.KillCard(cardID, step.skill));
  } else {
    attack->Add(master.UseCard(step.target, true));
  }
  // Set only when the skill names them; otherwise the message carries no such entry.
  if (const auto serial = step.Extra("NonParallelChildren")) attack->Set("NonParallelChildren", serial->To<bool>());
  if (const auto place = step.Extra("PosType")) attack->Set("PosType", place->ToString());
  step.parent->Add(attack);
}

WordResult AttackMonsterTargets(const CardMagicStep& step) {
  GameMaster& master = step.master;
  const auto targets = master.GetMonTargets(step.skill).Where([](const auto& monster) { return !monster->treated; });
  if (targets.Empty()) return WordResult::Failed;
  const int markedID = step.State()->firstTargetID;
  auto main =
      master.CurrentStage()->Monsters.Find([&](const auto& one) { return one->ID == markedID && !one->HpBelowZero(); });
  // The marked monster is the main target while it has hit points left; after that the stage
  // chooses.
  if (!main) main = master.CurrentStage()->GetTargetMonster(markedID);
  const int hits = ToInt32(step.P2());
  step.parent->Add(master.MonTargetAttack(main, targets, step.target->ID, step.skill, hits, step.WordHas("UseDelay")));
  // With no hits the message has already been added, but the failure keeps the skill from going on
  // to further targets.
  return hits > 0 ? WordResult::Done : WordResult::Failed;
}

// A share to add to 1: an artifact of 0.5 and a rule of 0.25 give 0.75, so the caller multiplies
// by 1.75.
double ExplosionBonus(const Ref<BattleSnapShot>& state) {
  const double artifacts = OfKind<PropaneGas>(state->User->Artifacts).Sum(&Artifact::Value);
  const double rules = state->DungeonInfo->ExtraComponents.Sum([](const Ref<ExtraComponent>& rule) {
    const ComponentType type = rule->GetCompoType();
    return type == ComponentType::ExplosionBoost || type == ComponentType::WideAreaDamageBoost ? rule->Param2 : 0.0;
  });
  return artifacts + rules;
}

void Explode(const CardMagicStep& step) {
  constexpr float kPauseBetweenHits = 0.055f;
  GameMaster& master = step.master;
  const auto monsters = master.UntreatedMonsters();
  // A blocker replaces the whole explosion: its own skill answers and no monster takes a blow.
  if (const auto blocker = FindExplosionBlocker(monsters)) {
    const auto blocked = master.NewMessage(MessageType::MassAttackBlocked)->Card(step.target->ID);
    master.HandleMonsterSkill(blocker, MonsterEvent::OnUserMassAttack, blocked);
    step.parent->Add(blocked);
    return;
  }

  const auto caster = step.Caster();
  CardAttribute element = caster->GetAtb(step.State());
  step.parent->Add(master, MessageType::Explosion)->Card(caster->ID)->Set(RuleValue::Atb, element);
  // P1 is made whole before the bonus: 100 with a bonus of 0.75 gives 175. At 0 the explosion
  // message above still stands, but no blows follow.
  const int64_t damage = ToInt64((ExplosionBonus(step.State()) + 1) * ToInt64(step.P1()));
  if (damage == 0) return;
  for (const auto& monster : monsters) {
    AdaptElement(step, caster, monster, element);
    for (int hit = 0; hit < step.P2(); ++hit) {
      CheckRound(hit);
      // A monster that ignores explosions still gets its blow, with 0 damage, so the message is
      // there for it too.
      const auto blow =
          master.DamageDeal(caster->ID, monster, monster->HasSkill(SkillType::IgnoreExplosion) ? 0 : damage, element, 0,
                            "Explorsion", true, step.skill->AttackParticle, step.skill->DelayAfterAttackParticle);
      // Between hits only: of three hits, the first two carry the pause.
      if (hit < step.P2() - 1) blow->Set("WaitTime", kPauseBetweenHits);
      step.parent->Add(blow);
    }
  }
}

WordResult DamageThoseJustHit(const CardMagicStep& step) {
  GameMaster& master = step.master;
  if (master.curAttackedMonIDs.Empty()) return WordResult::Failed;
  const int64_t damage = ToInt64(step.P1());
  const auto hit =
      master.UntreatedMonsters().Where([&](const auto& one) { return master.curAttackedMonIDs.Contains(one->ID); });
  if (damage <= 0 || hit.Empty()) return WordResult::Failed;
  for (const auto& monster : hit) {
    // Asked again although the list was already filtered, because an earlier blow in this loop may
    // have changed a later monster.
    if (monster->treated) continue;
    step.parent->Add(master.DamageDeal(step.target->ID, monster, damage, step.target->GetAtb(step.State()), 0,
                                       "ForceDamage", true, step.skill->AttackParticle));
  }
  return WordResult::Done;
}

// The field slots, other than the caster's, whose card is of the type that follows the word's colon.
List<int> ShadowSlots(const CardMagicStep& step) {
  const std::string& word = step.skill->CardMagic;
  const size_t colon = word.find(':');
  const std::string type = colon == std::string::npos ? "" : word.substr(colon + 1);
  List<int> slots;
  for (int slot = 0; slot < FIELD_SIZE; ++slot) {
    const auto card = step.master.GetBCB(step.State()->field[slot]);
    // The card is checked first because a slot may hold none.
    if (card && card->ID != step.skill->CasterCardID && card->GetMasterCard()->Type == type) slots.Add(slot);
  }
  return slots;
}

void ShadowAppear(const CardMagicStep& step) {
  const auto message = step.parent->Add(step.master, MessageType::ShadowAppear);
  message->Set("TargetField", ShadowSlots(step))->Set("MasterSkillID", step.skill->masterSkillID);
}

void ShadowAttack(const CardMagicStep& step) {
  const List<int> slots = ShadowSlots(step);
  const auto message = step.master.NewMessage(MessageType::ShadowAttack)->Card(step.target->ID);
  // One more attack by the target for each matching slot: two matching cards mean two attacks,
  // none means a message without any.
  for (int shadow = 0; shadow < slots.Count(); ++shadow) message->Add(step.ForceAttack(step.target->ID));
  message->Set("TargetField", slots)->Set("MasterSkillID", step.skill->masterSkillID);
  step.parent->Add(message->Set("Depth", step.State()->used.IndexOf(step.target->ID)));
}

}  // namespace

Ref<MonsterInfo> FindExplosionBlocker(const List<Ref<MonsterInfo>>& monsters) {
  return monsters.Find([](const Ref<MonsterInfo>& monster) {
    // The first match in the list's order wins. Any one of the three debuffs is enough to rule a
    // monster out.
    return !monster->treated && monster->HasSkill(SkillType::ExplosionBlock) &&
           monster->HasDebuff(DebuffType::Stun) <= 0 && monster->HasDebuff(DebuffType::Sleep) <= 0 &&
           monster->HasDebuff(DebuffType::Freeze) <= 0;
  });
}

// The shadow words end in "*" because a card type follows their colon; the rest must match
// exactly.
CardMagicWords AttackWords() {
  return {
      {"Attack", Always<Attack>},
      {"AttackAfterDestroy", Always<Attack>},
      {"AttackAfterGoToDeck", Always<Attack>},
      {"MonTargetAttack", AttackMonsterTargets},
      {"MonTargetAttackUseDelay", AttackMonsterTargets},
      {"BounceAttack", Always<BounceAttack>},
      {"Explorsion", Always<Explode>},
      {"AdditionalDamageAfterAttack", DamageThoseJustHit},
      {"ShadowAppear*", Always<ShadowAppear>},
      {"ShadowAttack*", Always<ShadowAttack>},
  };
}
