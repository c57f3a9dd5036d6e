/*
 * Gives the engine's source files their shared steps: turning ids into cards, putting attack and
 * recovery back, and firing skills or monster events in a fixed order. A reset of all cards first
 * asks whether the player holds a lasting raise, then lets each card take either a shortcut or its
 * full reset, and finally tells the player whether the cards are at rest. That mark lets the next
 * reset pass them by. The firing helpers hang what happens under the parent message they are
 * given.
 */
#include "battle/engine/engine_support.h"

#include "battle/model/endless_rule_error.h"

#include <bit>

namespace EngineSupport {

void ThrowRunaway() { throw EndlessRuleError("A battle rule repeats without end"); }

// Ids without a card are skipped, so the result can be shorter than `ids` and its positions need
// not match the slots.
List<Ref<CardInfoInBattle>> CardsOf(const GameMaster& engine, const List<int>& ids) {
  List<Ref<CardInfoInBattle>> cards;
  cards.Reserve(ids.Count());
  for (int id : ids) {
    if (auto card = engine.GetBCB(id)) cards.Add(std::move(card));
  }
  return cards;
}

void ResetCurrentStats(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& card, bool skillsInEffect) {
  card->ResetCurrentStats(state, skillsInEffect);
}

bool HoldsLastingRaise(const BattleUser& user) {
  return user.HasBuff(BuffType::IncreaseAtkPersistFixed) || user.HasBuff(BuffType::IncreaseAtkPersistRatio);
}

bool ResetCurrentStats(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& card, bool skillsInEffect,
                       bool raised) {
  if (!raised && (!skillsInEffect || card->skills->Empty())) {
    // What the walks would leave: the origin plus the sums of no raises, which make a negative zero positive.
    card->Set(&CardInfoInBattle::AtkCurrent, card->AtkOrigin + 0.0);
    card->Set(&CardInfoInBattle::RcvCurrent, card->RcvOrigin + 0.0);
    return false;
  }
  ResetCurrentStats(state, card, skillsInEffect);
  return true;
}

namespace {

// Comparing with == would take 0.0 and -0.0 as equal and a NaN as different from itself; the bits
// tell exactly.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

void CheckStatsAtRest(const Ref<BattleSnapShot>& state) {
  for (const auto& card : state->User->cardinfos) {
    const double attack = card->AtkCurrent;
    const double recovery = card->RcvCurrent;
    // This overload goes straight to the card's own reset, never to the shortcut, so the held
    // values are compared with the full computation.
    ResetCurrentStats(state, card, false);
    if (!SameBits(attack, card->AtkCurrent) || !SameBits(recovery, card->RcvCurrent)) {
      throw Error(Format("A card's stats were written past the model: card {0}", card->ID));
    }
  }
}

}  // namespace

void ResetEveryCardsStats(const Ref<BattleSnapShot>& state, bool skillsInEffect) {
  BattleUser& user = *state->User;
  const bool raised = HoldsLastingRaise(user);
  if (user.StatsAtRest() && !skillsInEffect && !raised) {
    if (SkillIndex::ChecksAgainstWalk()) CheckStatsAtRest(state);
    return;
  }
  bool raisedNow = raised;
  for (const auto& card : user.cardinfos) {
    // A skill's number may give the player a buff: the raises are asked again after each card that read one.
    if (ResetCurrentStats(state, card, skillsInEffect, raisedNow)) raisedNow = HoldsLastingRaise(user);
  }
  // `raised` from before the loop is enough: when it and `skillsInEffect` are both false, every
  // card took the shortcut and no buff could appear on the way.
  user.StatsReset(!skillsInEffect && !raised);
}

void ActivateEach(GameMaster& engine, const List<int>& ids, SkillTiming timing, const Ref<GameMessage>& parent) {
  engine.EachCardSkillActivate(ids, timing, parent);
}

void ActivateFieldThenHand(GameMaster& engine, SkillTiming timing, const Ref<GameMessage>& parent) {
  ActivateEach(engine, engine.battleStatus->field, timing, parent);
  // The hand is read only after the field has finished, since a field card's skill may have
  // replaced the state.
  ActivateEach(engine, engine.battleStatus->hand, timing, parent);
}

void RunUserSkills(GameMaster& engine, std::string_view timing, const Ref<GameMessage>& parent) {
  for (const auto& skill : engine.User()->userSkills) {
    if (skill->ActivateTiming == timing) parent->Add(skill->Do(engine));
  }
}

void RaiseOnUntreatedMonsters(GameMaster& engine, MonsterEvent event, const Ref<GameMessage>& parent) {
  // The list is a copy made before the first event: monsters that join meanwhile are not told,
  // while one treated meanwhile still is.
  for (const auto& monster : engine.UntreatedMonsters()) engine.OnMonsterEvent(monster, event, parent);
}

}  // namespace EngineSupport
