/*
 * Implements artifacts that act when their event occurs: they give mana or swap chances, raise
 * health, shoot monsters, reveal cards or store a shield. Most override the Do that returns a
 * message, which the base class attaches to the parent; ShieldGenerator takes the parent itself
 * because it reads the damage from it. GiantFist and ShieldGenerator keep a running total in the
 * artifact between events.
 */
#include "battle/rules/artifacts/event_artifacts.h"

#include "battle/model/battle_model.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/rule_steps.h"

namespace {

bool SwapChancesAreFull(const GameMaster& master) {
  return master.User()->CurrentSwapChance >= master.User()->MaxSwapChance;
}

Ref<GameMessage> Shoot(GameMaster& master, const Ref<MonsterInfo>& target, double damage) {
  const Ref<GameMessage> hit = target->OnFixedDamage(master, ToInt64(damage), "ParticleEffect/CardskillAttackDrakeEff");
  target->AfterDamage(master, hit);
  return hit;
}

// Returns nullptr when there is no monster to pick. A share of 0.1 against a health of 500 deals
// 50.
Ref<GameMessage> ShootAtRandom(GameMaster& master, double shareOfHealth) {
  const List<Ref<MonsterInfo>> monsters = master.UntreatedMonsters();
  if (monsters.Empty()) return nullptr;
  const Ref<MonsterInfo> target = master.battleStatus->PickRandom(monsters);
  return Shoot(master, target, shareOfHealth * target->health);
}

}  // namespace

Ref<GameMessage> ManaGenerator::Do(GameMaster& master) {
  const Ref<GameMessage> message = master.NewMessage();
  // The counter is compared with a double, so a Value of 2.5 gives three rounds.
  for (int i = 0; i < Value; ++i) message->Add(master.AddMana(GameMaster::NO_SOURCE, GameMaster::NO_SOURCE, 0));
  return message;
}

Ref<GameMessage> RecycleShunt::Do(GameMaster& master) {
  const Ref<GameMessage> message = master.NewMessage();
  if (!SwapChancesAreFull(master)) {
    ++master.User()->CurrentSwapChance;
    message->Add(master.CreateUpdateSwapChanceMsg());
  }
  return message;
}

Ref<GameMessage> TricksterHat::Do(GameMaster& master) {
  // The test keeps a count that already exceeds the maximum from being lowered to it.
  if (!SwapChancesAreFull(master)) master.User()->CurrentSwapChance = master.User()->MaxSwapChance;
  return master.CreateUpdateSwapChanceMsg();
}

Ref<GameMessage> GiantHeart::Do(GameMaster& master) { return master.ChangeMaxHP(Value, 0); }

Ref<GameMessage> GiantFist::Do(GameMaster&) {
  // The count starts at 1, so a Value of 0.5 is worth 0.5 before the first event and 1 after it.
  // Nothing is shown; the effect is read through GetValue.
  ++passedTurn;
  return nullptr;
}

Ref<GameMessage> RevolverArtifact::Do(GameMaster& master) { return ShootAtRandom(master, Value); }

Ref<GameMessage> TricksterTurret::Do(GameMaster& master) {
  return SwapChancesAreFull(master) ? ShootAtRandom(master, Value) : master.NewMessage();
}

Ref<GameMessage> MagicTechTurret::Do(GameMaster& master) {
  const Ref<GameMessage> volley = master.NewMessage();
  for (const auto& target : LivingMonsters(master)) volley->Add(Shoot(master, target, Value * master.User()->maxHP));
  return volley;
}

Ref<GameMessage> TricksterFluoroscope::Do(GameMaster& master) {
  const Ref<BattleSnapShot> battle = master.battleStatus;
  const int revealed = battle->deckFlipped.Count();
  // Stops early when `Value` would reveal nothing beyond what is already shown. FarSee buffs are
  // looked at only after this test.
  if (battle->User->currentHP <= 0 || revealed == battle->deck.Count() || Value <= revealed) return nullptr;

  int depth = ToInt32(Value);
  for (const auto& buff : battle->User->userBuffList) {
    if (buff->buffType == BuffType::FarSee) depth = std::max(depth, ToInt32(buff->value));
  }
  // GetRange needs a depth within the deck, and a FarSee value may be larger.
  depth = Clamp(depth, 0, battle->deck.Count());
  // The top of the deck is the end of the list: with 30 cards and a depth of 3, indices 27 to 29
  // are revealed.
  battle->deckFlipped = battle->deck.GetRange(battle->deck.Count() - depth, depth);

  const auto cards = battle->User->cardinfos.Where(
      [&](const Ref<CardInfoInBattle>& card) { return battle->deckFlipped.Contains(card->ID); });
  return master.NewMessage(MessageType::FlipTop)
      ->Set("DeckFlipped", battle->deckFlipped)
      ->Set("FlippedCardInfos", cards);
}

void ShieldGenerator::Do(GameMaster& master, const Ref<GameMessage>& parent) {
  // Only an attack by a monster charges the shield; any other parent is ignored.
  const Ref<GameMessage> attack = SelfOrChild(parent, MessageType::MonsterAttack);
  if (!attack) return;
  const double boost =
      SumParam2(master.battleStatus->DungeonInfo->ExtraComponents, ComponentType::IncreaseShieldAmount);
  // Adds to what is left from earlier hits: a boost of 0.5, a Value of 0.25 and 80 damage on
  // health add 30.
  ShieldAmount += ToInt64((boost + 1) * Value * attack->Get(RuleValue::DamageOnHealth));
  parent->Add(master.ScreenMessage(MessageType::UpdateUserInfo))->SetShown("user", [&] { return master.ShownUser(); });
}
