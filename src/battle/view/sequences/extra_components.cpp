// The rules of a dungeon or a stage that have a display of their own: turn and monster counters, the score, the stage
// reward, the mine gas and its filter, poison, monster debuffs and raise-dead; and what every rule's routine shares,
// the icon in the rule row, the field effect and the value written on an icon.
#include "base/numbers.h"
#include "base/text.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/game_message.h"
#include "battle/rules/components/flow_components.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/rule_icons.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "core/services/delayed_actions.h"
#include "core/services/node_util.h"
#include "data/master/general_reward.h"
#include "platform/render/particle_system.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

// Turns rule messages into changes on the GameView. Each routine takes the rule out of its message
// and picks its branch by the rule's state: Start sets a display up, Updated refreshes it and End
// takes it down or deliberately leaves it. The turn limits, the retreat, the clear condition and
// the gas filter all write to the one TurnLimitUi, so the last message played decides what it
// reads. Poison keeps use counts on the view because several rules can share one object. The table
// at the end ties component types to routines.
Ref<ExtraComponent> RuleOf(const Ref<GameMessage>& message) {
  return message->Get<Ref<ExtraComponent>>("ExtraComponent");
}

// An empty handle is skipped, so routines can pass objects that the current screen does not have
// without checking first.
void SetShown(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

// Overload for widgets: it switches the whole node that carries the component, not the component
// alone.
template <class T>
void SetShown(const Handle<T>& component, bool shown) {
  if (component) component->GetNode()->SetActive(shown);
}

// Restarts the particle systems found through the node but does not activate the node itself, so a
// caller that may find it hidden has to show it first, as PlayPoison does.
void PlayParticles(const Handle<Node>& node) {
  if (!node) return;
  for (const Handle<ParticleSystem>& particles : node->GetAllInChildren<ParticleSystem>()) particles->Play();
}

void StopParticles(const Handle<Node>& node) {
  if (node) ClientUtil::StopParticle(node);
}

// Gives an empty Dict for an index outside the list or an empty slot. With three rewards, indices
// 0 to 2 reach the list and index 3 yields the empty entry.
Dict RewardEntry(const List<Ref<GeneralReward>>& rewards, int index) {
  if (index < 0 || index >= rewards.Count() || !rewards[index]) return {};
  return rewards[index]->ToDictionary();
}

}  // namespace

// ---- Counters ----

namespace {

// Start and Updated take the same path: the count is set from the rule's LifeTime and the routine
// ends without waiting.
Routine TurnLimitCounter(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  if (rule->GetState() == UpdateState::End) co_return;  // the last count stays on screen
  if (screen.TurnLimitUi) screen.TurnLimitUi->SetCnt(rule->LifeTime);
  screen.UpdateTurnText(-1);
}

Routine TurnLimitCounterNoDead(GameView& screen, Ref<GameMessage> message) {
  if (RuleOf(message)->GetState() == UpdateState::End) co_return;
  co_await TurnLimitCounter(screen, message);
}

// Goes through the NoDead routine to the plain counter, so a change to either of them shows here
// too.
Routine TurnLimitCounterNoDeadLose(GameView& screen, Ref<GameMessage> message) {
  co_await TurnLimitCounterNoDead(screen, message);
}

// Has no row in the table; GasFilter calls it for its Updated state. A Param1 of 0 holds the
// sequence for a second so the new count can be read, while other values let it go on at once.
Routine TurnLimitCounterUpdated(GameView& screen, Ref<GameMessage> message) {
  if (screen.TurnLimitUi) screen.TurnLimitUi->SetCnt(RuleOf(message)->LifeTime);
  if (message->Param1 == 0) co_await Seconds(1);
}

Routine RetreatAll(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      if (screen.TurnLimitUi) screen.TurnLimitUi->SetCnt(rule->LifeTime);
      screen.UpdateTurnText(-1);
      break;
    case UpdateState::Updated:
      if (screen.TurnLimitUi) screen.TurnLimitUi->SetCnt(rule->LifeTime);
      break;
    case UpdateState::End: break;  // the retreat and the win are among the children
  }
  // Nothing else in the body awaits, so this statement is what makes the function a coroutine.
  co_return;
}

Routine ClearStageCondition(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      // The cast is empty when the rule is of another type, and the counter then keeps what it
      // showed. Otherwise it gets the target value and a text key made from the condition's name.
      if (const auto condition = rule.As<ECClearStageCondition>(); condition && screen.TurnLimitUi) {
        screen.TurnLimitUi->SetCnt(condition->Value);
        screen.TurnLimitUi->SetCntDesc("EC_CNDT_" + condition->Condition);
      }
      break;
    case UpdateState::Updated:
      // Only a kill brings the count. A rule that a card lengthens or renews is the same skill's rule, with the
      // same target, so what the counter shows still holds.
      if (screen.TurnLimitUi && message->Has("RemainMonCnt"))
        screen.TurnLimitUi->SetCnt(message->GetInt("RemainMonCnt"));
      co_await NextFrame();
      break;
    // Unlike the turn limit, whose last count stays visible, this counter is hidden once the rule
    // ends.
    case UpdateState::End: SetShown(screen.TurnLimitUi, false); break;
  }
}

// Acts at Start alone; later states of the rule leave the score display as it is.
Routine Scorer(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  if (rule->GetState() != UpdateState::Start || !screen.ScoreUi) co_return;
  SetShown(screen.ScoreUi, true);
  screen.ScoreUi->SetScore(static_cast<int64_t>(message->Param1));
  // The background is optional: without the parameter the widget keeps the sprite it already has.
  if (rule->Params.Contains("Background") && screen.ScoreUi->background) {
    screen.ScoreUi->background->SetSprite(RuleIcons::TextParam(*rule, "Background"));
  }
}

Routine StageRewardBox(GameView& screen, Ref<GameMessage> message) {
  if (RuleOf(message)->GetState() != UpdateState::Start) co_return;
  const Ref<BattleUser> player = screen.master->User();
  // Param1 counts stages from zero and is used directly as the index into both reward lists.
  const int stage = message->Param1;
  // With five coin rewards, stages 0 to 4 show the coin slot and stage 5 hides it.
  const bool withCoins = stage < player->coinRewards.Count();
  if (screen.arenaStageReward) {
    SetShown(screen.arenaStageReward, true);
    // The label counts the stages from one, as the stage counter at the top does.
    screen.arenaStageReward->ApplyReserved(stage + 1, RewardEntry(player->reservedRewards, stage));
  }
  if (screen.arenaCoinReward) {
    SetShown(screen.arenaCoinReward, withCoins);
    if (withCoins) screen.arenaCoinReward->ApplyReserved(stage + 1, RewardEntry(player->coinRewards, stage));
  }
  // With both slots in use they are placed next to each other. Without coins the stage slot goes
  // back to x = 0 and keeps its height, which also undoes a side-by-side placement from an earlier
  // stage.
  if (screen.arenaStageReward && screen.arenaCoinReward && withCoins) {
    screen.PlaceRewardSlotsSideBySide();
  } else if (screen.arenaStageReward) {
    const Handle<Node> bar = screen.arenaStageReward->GetNode();
    bar->SetLocalPosition({0, bar->LocalPosition().y, 0});
  }
}

}  // namespace

// ---- Mine gas ----

namespace {

Routine Gas(GameView& screen, Ref<GameMessage> message) {
  if (RuleOf(message)->GetState() != UpdateState::Start) co_return;
  SetShown(screen.mineGas, true);
  SetShown(screen.mineGasWeak, true);
  // The damage is asked of the game master when the message plays, not read from the message.
  if (screen.gasDamageUi) screen.gasDamageUi->SetDamage(screen.master->GetGasDamage());
  co_await Seconds(1.5f);
}

Routine GasFilter(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      // The filter's remaining time takes over from the damage figure: the gas damage is hidden
      // before the counter gets the rule's LifeTime.
      SetShown(screen.gasDamageUi, false);
      if (screen.TurnLimitUi) screen.TurnLimitUi->SetCnt(rule->LifeTime);
      StopParticles(screen.mineGas);
      SetShown(screen.mineGasWeak, false);
      SetShown(screen.mineGasAborb, true);
      SetShown(screen.mineGasAborbed, true);
      co_await Seconds(1.5f);
      break;
    case UpdateState::Updated: co_await TurnLimitCounterUpdated(screen, message); break;
    // The counter is set to 0 and stays visible during the wait, so the player sees the filter run
    // out before the counter disappears. The damage figure is fetched again after that.
    case UpdateState::End:
      SetShown(screen.mineGasLeak, true);
      if (screen.TurnLimitUi) screen.TurnLimitUi->SetCnt(0);
      SetShown(screen.mineGasWeak, true);
      co_await Seconds(1.5f);
      SetShown(screen.TurnLimitUi, false);
      if (screen.gasDamageUi) screen.gasDamageUi->SetDamage(screen.master->GetGasDamage());
      break;
  }
}

}  // namespace

// ---- Poison ----

namespace {

// Poison land and poison gas differ only in their object and its count.
Routine PlayPoison(Handle<GameView> view, Ref<GameMessage> message, bool gas) {
  // The view comes in as a handle, not a reference, so that the routine can tell after a wait
  // whether it still exists.
  const Ref<ExtraComponent> rule = RuleOf(message);
  // The explicit int& return type matters: without it the lambda would return a copy, and the
  // increment and decrement below would not reach the view's counter.
  const auto count = [view, gas]() -> int& { return gas ? view->poisonGasUseCount : view->poisonLandUseCount; };
  const auto poison = [view, gas] { return gas ? view->poisonGas : view->poisonLand; };
  switch (rule->GetState()) {
    case UpdateState::Start:
      co_await Seconds(0.2f);
      // The view may have been destroyed during the wait; the lambdas below dereference it, so
      // this check must come before them.
      if (!view) co_return;
      ++count();
      SetShown(poison(), true);
      PlayParticles(poison());
      if (rule->Params.Contains("BuffIcon")) {
        RuleIcons::Pulse(*view, rule, "BuffIcon", RuleIcons::ValueText(rule->Param2, ""));
      }
      break;
    case UpdateState::Updated: RuleIcons::Update(*view, rule); break;
    case UpdateState::End:
      co_await Seconds(0.2f);
      if (!view) co_return;
      // The particles stop with the last user. Two overlapping rules raise the count to 2; the
      // first End lowers it to 1 and the poison plays on, the second reaches 0 and stops it.
      if (--count() <= 0) StopParticles(poison());  // the object stays where it is
      RuleIcons::Remove(*view, rule, "BuffIcon");
      break;
  }
}

// Wraps the screen in a handle for the check after the wait; the false selects the land object and
// its count.
Routine PoisonLand(GameView& screen, Ref<GameMessage> message) {
  co_await PlayPoison(Handle<GameView>(&screen), message, false);
}

Routine PoisonGas(GameView& screen, Ref<GameMessage> message) {
  co_await PlayPoison(Handle<GameView>(&screen), message, true);
}

}  // namespace

// ---- Monster debuffs and raise-dead ----

namespace {

Routine ActivateMonDebuff(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      co_await Seconds(0.2f);
      if (rule->Params.Contains("BuffIcon"))
        RuleIcons::Pulse(screen, rule, "BuffIcon", RuleIcons::ValueText(rule->Param2, ""));
      RuleIcons::FieldEffectOn(screen, rule, "FieldEffect", false);
      break;
    case UpdateState::Updated: RuleIcons::Update(screen, rule); break;
    case UpdateState::End: {
      co_await Seconds(0.2f);
      RuleIcons::Remove(screen, rule, "BuffIcon");
      // The effect is taken off first because the result decides what follows: the end effect
      // plays when FieldEffectOff returns true, the rule names such an effect and the screen has a
      // monster attack position.
      const bool gone = RuleIcons::FieldEffectOff(screen, rule, "FieldEffect", false);
      const std::string endEffect = RuleIcons::TextParam(*rule, "EndFieldEffect");
      if (gone && !endEffect.empty() && screen.monsterAttackPos)
        screen.AddEffect(screen.monsterAttackPos, endEffect, 1);
      break;
    }
  }
}

// Effect and icon change first and the 0.3 second wait follows, the reverse of the monster debuff,
// which waits before it shows or removes anything. The icon's value is written with the percent
// format.
Routine RaiseDead(GameView& screen, Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      RuleIcons::FieldEffectOn(screen, rule, "FieldEffect", true);
      if (rule->Params.Contains("BuffIcon"))
        RuleIcons::Pulse(screen, rule, "BuffIcon", RuleIcons::ValueText(rule->Param2, RuleIcons::kPercentValue));
      co_await Seconds(0.3f);
      break;
    case UpdateState::Updated: RuleIcons::Update(screen, rule); break;
    case UpdateState::End:
      RuleIcons::FieldEffectOff(screen, rule, "FieldEffect", true);
      RuleIcons::Remove(screen, rule, "BuffIcon");
      co_await Seconds(0.3f);
      break;
  }
}

// A rule type gets its display through a row here, so a new routine needs one. The function is a
// template argument of Play, which means it has to be known at compile time.
const RoutineRows rules{
    {ComponentType::TurnLimitCounter, &GameView::Play<&TurnLimitCounter>},
    {ComponentType::TurnLimitCounterNoDead, &GameView::Play<&TurnLimitCounterNoDead>},
    {ComponentType::TurnLimitCounterNoDeadLose, &GameView::Play<&TurnLimitCounterNoDeadLose>},
    {ComponentType::RetreatAll, &GameView::Play<&RetreatAll>},
    {ComponentType::ClearStageCondition, &GameView::Play<&ClearStageCondition>},
    {ComponentType::Scorer, &GameView::Play<&Scorer>},
    {ComponentType::StageRewardBox, &GameView::Play<&StageRewardBox>},
    {ComponentType::Gas, &GameView::Play<&Gas>},
    {ComponentType::GasFilter, &GameView::Play<&GasFilter>},
    {ComponentType::PoisonLand, &GameView::Play<&PoisonLand>},
    {ComponentType::PoisonGas, &GameView::Play<&PoisonGas>},
    {ComponentType::ActivateMonDebuff, &GameView::Play<&ActivateMonDebuff>},
    {ComponentType::RaiseDead, &GameView::Play<&RaiseDead>},
};

}  // namespace
