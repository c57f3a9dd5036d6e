/*
 * Decides when passive artifacts act and how hard they hit. The damaging ones measure their blow
 * from the monster's attack or its poison and let the engine deal it; one returns the message, the
 * other hangs it under the parent it is given. The condition checks only read the field's cards
 * and answer yes or no.
 */
#include "battle/rules/artifacts/passive_artifacts.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"

namespace {

bool AllOfElement(const GameMaster& master, const List<Ref<CardInfoInBattle>>& cards, CardAttribute element) {
  return cards.All([&](const Ref<CardInfoInBattle>& card) { return card->GetAtb(master.battleStatus) == element; });
}

}  // namespace

// Null when the elements do not match, so a caller must expect no message. With `Value` 0.5 and an
// attack of 300, the blow is 150.
Ref<GameMessage> ReflectArtifact::Do(GameMaster& master, const Ref<MonsterInfo>& attacker) const {
  const CardAttribute element = attacker->GetAtb();
  if (reflectType != CardAttribute::Wild && reflectType != element) return nullptr;
  return master.DamageDeal(EMPTY_ID, attacker, ToInt64(Value * attacker->attack), element, 0, "ForceDamage", true);
}

void PlagueDoctorMask::Do(GameMaster& master, const Ref<MonsterInfo>& mi, const Ref<GameMessage>& parent) const {
  const List<Ref<MonsterDebuff>> poisons = mi->LiveDebuffsOf(DebuffType::Poison);
  if (poisons.Empty()) return;
  // Summed before the one conversion to a whole number, so fractions add up: poisons of 5 and 5 at
  // `Value` 0.5 give 2.5 + 2.5 = 5.
  const double damage = poisons.Sum([&](const Ref<MonsterDebuff>& poison) { return poison->value * Value; });
  parent->Add(master.OnMonsterPoisonDamaged(ToInt64(damage), mi));
}

bool FireSoulStone::CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const {
  return AllOfElement(master, fieldCards, CardAttribute::Fire);
}

bool WaterSoulStone::CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const {
  return AllOfElement(master, fieldCards, CardAttribute::Water);
}

bool EarthSoulStone::CheckCondition(GameMaster& master, const List<Ref<CardInfoInBattle>>& fieldCards) const {
  return AllOfElement(master, fieldCards, CardAttribute::Earth);
}

bool RPGRuleBook::CheckCondition(GameMaster&, const List<Ref<CardInfoInBattle>>& fieldCards) const {
  auto party = fieldCards.Select([](const Ref<CardInfoInBattle>& card) { return card->GetJobCategory(); }).Distinct();
  party.Sort();
  // Compared place by place after the sort, so this list must keep the enum's order. Sword, Sword,
  // Magic fails, as only two categories are left.
  return party == List{JobCategory::Sword, JobCategory::Magic, JobCategory::Faith};
}

bool WhiteBelt::CheckCondition(GameMaster&, const List<Ref<CardInfoInBattle>>& fieldCards) const {
  return fieldCards.All([](const Ref<CardInfoInBattle>& card) { return card->Tier < 2; });
}
