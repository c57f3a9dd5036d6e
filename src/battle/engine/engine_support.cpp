#include "battle/engine/engine_support.h"

#include "battle/model/endless_rule_error.h"

namespace EngineSupport {

void ThrowRunaway() { throw EndlessRuleError("A battle rule repeats without end"); }

List<Ref<CardInfoInBattle>> CardsOf(const GameMaster& engine, const List<int>& ids) {
  List<Ref<CardInfoInBattle>> cards;
  cards.Reserve(ids.Count());
  for (int id : ids) {
    if (auto card = engine.GetBCB(id)) cards.Add(std::move(card));
  }
  return cards;
}

void ResetCurrentStats(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& card, bool skillsInEffect) {
  card->AtkCurrent = card->AtkOrigin;
  card->RcvCurrent = card->RcvOrigin;
  card->ApplyAtkPersist(state, skillsInEffect);
  card->ApplyRcvPersist(state, skillsInEffect);
}

void ActivateEach(GameMaster& engine, const List<int>& ids, std::string_view timing, const Ref<GameMessage>& parent) {
  engine.EachCardSkillActivate(ids, timing, parent);
}

void ActivateFieldThenHand(GameMaster& engine, std::string_view timing, const Ref<GameMessage>& parent) {
  ActivateEach(engine, engine.battleStatus->field, timing, parent);
  ActivateEach(engine, engine.battleStatus->hand, timing, parent);
}

void RunUserSkills(GameMaster& engine, std::string_view timing, const Ref<GameMessage>& parent) {
  for (const auto& skill : engine.User()->userSkills) {
    if (skill->ActivateTiming == timing) parent->Add(skill->Do(engine));
  }
}

void RaiseOnUntreatedMonsters(GameMaster& engine, MonsterEvent event, const Ref<GameMessage>& parent) {
  for (const auto& monster : engine.UntreatedMonsters()) engine.OnMonsterEvent(monster, event, parent);
}

}  // namespace EngineSupport
