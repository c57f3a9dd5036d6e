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

const GameView::RoutineRows rules{
    {ComponentType::TurnLimitCounter, &GameView::TurnLimitCounter},
    {ComponentType::TurnLimitCounterNoDead, &GameView::TurnLimitCounterNoDead},
    {ComponentType::TurnLimitCounterNoDeadLose, &GameView::TurnLimitCounterNoDeadLose},
    {ComponentType::RetreatAll, &GameView::RetreatAll},
    {ComponentType::ClearStageCondition, &GameView::ClearStageCondition},
    {ComponentType::Scorer, &GameView::Scorer},
    {ComponentType::StageRewardBox, &GameView::StageRewardBox},
    {ComponentType::Gas, &GameView::Gas},
    {ComponentType::GasFilter, &GameView::GasFilter},
    {ComponentType::PoisonLand, &GameView::PoisonLand},
    {ComponentType::PoisonGas, &GameView::PoisonGas},
    {ComponentType::ActivateMonDebuff, &GameView::ActivateMonDebuff},
    {ComponentType::RaiseDead, &GameView::RaiseDead},
};

Ref<ExtraComponent> RuleOf(const Ref<GameMessage>& message) {
  return message->Get<Ref<ExtraComponent>>("ExtraComponent");
}

std::string TextParam(const ExtraComponent& rule, const std::string& key) {
  const Value* value = rule.Params.Find(key);
  return value && value->IsText() ? value->As<std::string>() : std::string();
}

// "none" in any case, or nothing, names no effect.
bool IsUsablePath(const std::string& path) { return !path.empty() && !Text::EqualsIgnoreCase(path, "none"); }

void SetShown(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

template <class T>
void SetShown(const Handle<T>& component, bool shown) {
  if (component) component->GetNode()->SetActive(shown);
}

void PlayParticles(const Handle<Node>& node) {
  if (!node) return;
  for (const Handle<ParticleSystem>& particles : node->GetAllInChildren<ParticleSystem>()) particles->Play();
}

void StopParticles(const Handle<Node>& node) {
  if (node) ClientUtil::StopParticle(node);
}

Dict RewardEntry(const List<Ref<GeneralReward>>& rewards, int index) {
  if (index < 0 || index >= rewards.Count() || !rewards[index]) return {};
  return rewards[index]->ToDictionary();
}

// The row closes a second after a rule came or went, and may be tapped again. A later call takes the reference over
// and leaves an earlier one to run out.
void CloseRowLater(GameView& view) {
  const Handle<GameView> self(&view);
  view.coroutineShowAllIcon = view.StartRoutine(ClientUtil::DelayAction(1.0f, [self] {
    if (!self) return;
    if (const Handle<ExtraComponentIconController> row = self->extraComponentIconController) {
      if (row->boxCollider) row->boxCollider->SetEnabled(true);
      row->AllIcons_OFF();
    }
    self->coroutineShowAllIcon = {};
  }));
}

}  // namespace

// ---- What the rules share ----

std::string GameView::RuleValueText(double value, const std::string& format) {
  if (format.empty()) return std::to_string(ToInt64(value));
  return Format(format, value);
}

void GameView::PulseRuleIcon(const Ref<ExtraComponent>& rule, const std::string& iconKey, const std::string& value) {
  const Handle<ExtraComponentIconController> row = extraComponentIconController;
  if (!row) return;
  row->AllIcons_ON();
  if (row->boxCollider) row->boxCollider->SetEnabled(false);
  row->AddIcon(rule->IDInBattle, TextParam(*rule, iconKey), rule->LifeTime, value, rule->isEternal,
               rule->GetBoolParam("IsDebuff"));
  CloseRowLater(*this);
}

void GameView::UpdateRuleIcon(const Ref<ExtraComponent>& rule) {
  if (extraComponentIconController) {
    extraComponentIconController->UpdateIcon(rule->IDInBattle, rule->LifeTime, rule->isEternal);
  }
}

void GameView::RemoveRuleIcon(const Ref<ExtraComponent>& rule, const std::string& iconKey) {
  if (!extraComponentIconController || !rule->Params.Contains(iconKey)) return;
  extraComponentIconController->DestroyIcon(rule->IDInBattle);
  CloseRowLater(*this);
}

void GameView::RuleFieldEffectOn(const Ref<ExtraComponent>& rule, const std::string& key, bool dim) {
  const std::string path = TextParam(*rule, key);
  if (!IsUsablePath(path)) return;
  if (fieldEffs.Contains(path) && fieldEffUsingCount.GetOr(path) > 0) {
    fieldEffUsingCount.Set(path, fieldEffUsingCount.GetOr(path) + 1);
    SetShown(fieldEffs.GetOr(path), true);
    return;
  }
  fieldEffUsingCount.Set(path, 1);
  // The object of an effect that went is not used again; a missing resource leaves no object, only the count.
  const Handle<Node> effect = monsterAttackPos ? AddEffect(monsterAttackPos, path, 1) : Handle<Node>();
  fieldEffs.Set(path, effect);
  if (dim && bgBlocker) Tween::Alpha(bgBlocker, 0.5f, 0.5f);
}

bool GameView::RuleFieldEffectOff(const Ref<ExtraComponent>& rule, const std::string& key, bool dim) {
  const std::string path = TextParam(*rule, key);
  if (!IsUsablePath(path) || !fieldEffs.Contains(path)) return false;
  const int count = fieldEffUsingCount.GetOr(path) - 1;
  fieldEffUsingCount.Set(path, count);
  if (count >= 1) return false;
  SetShown(fieldEffs.GetOr(path), false);
  if (dim && bgBlocker) Tween::Alpha(bgBlocker, 0, 0.5f);
  return true;
}

// ---- Counters ----

Routine GameView::TurnLimitCounter(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  if (rule->GetState() == UpdateState::End) co_return;  // the last count stays on screen
  if (TurnLimitUi) TurnLimitUi->SetCnt(rule->LifeTime);
  UpdateTurnText(-1);
}

Routine GameView::TurnLimitCounterNoDead(Ref<GameMessage> message) {
  if (RuleOf(message)->GetState() == UpdateState::End) co_return;
  co_await TurnLimitCounter(message);
}

Routine GameView::TurnLimitCounterNoDeadLose(Ref<GameMessage> message) { co_await TurnLimitCounterNoDead(message); }

Routine GameView::TurnLimitCounterUpdated(Ref<GameMessage> message) {
  if (TurnLimitUi) TurnLimitUi->SetCnt(RuleOf(message)->LifeTime);
  if (message->Param1 == 0) co_await Seconds(1);
}

Routine GameView::RetreatAll(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      if (TurnLimitUi) TurnLimitUi->SetCnt(rule->LifeTime);
      UpdateTurnText(-1);
      break;
    case UpdateState::Updated:
      if (TurnLimitUi) TurnLimitUi->SetCnt(rule->LifeTime);
      break;
    case UpdateState::End: break;  // the retreat and the win are among the children
  }
  co_return;
}

Routine GameView::ClearStageCondition(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      if (const auto condition = rule.As<ECClearStageCondition>(); condition && TurnLimitUi) {
        TurnLimitUi->SetCnt(condition->Value);
        TurnLimitUi->SetCntDesc("EC_CNDT_" + condition->Condition);
      }
      break;
    case UpdateState::Updated:
      // Only a kill brings the count. A rule that a card lengthens or renews is the same skill's rule, with the
      // same target, so what the counter shows still holds.
      if (TurnLimitUi && message->Has("RemainMonCnt")) TurnLimitUi->SetCnt(message->GetInt("RemainMonCnt"));
      co_await NextFrame();
      break;
    case UpdateState::End: SetShown(TurnLimitUi, false); break;
  }
}

Routine GameView::Scorer(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  if (rule->GetState() != UpdateState::Start || !ScoreUi) co_return;
  SetShown(ScoreUi, true);
  ScoreUi->SetScore(static_cast<int64_t>(message->Param1));
  if (rule->Params.Contains("Background") && ScoreUi->background) {
    ScoreUi->background->SetSprite(TextParam(*rule, "Background"));
  }
}

Routine GameView::StageRewardBox(Ref<GameMessage> message) {
  if (RuleOf(message)->GetState() != UpdateState::Start) co_return;
  const Ref<BattleUser> player = master->User();
  const int stage = message->Param1;
  const bool withCoins = stage < player->coinRewards.Count();
  if (arenaStageReward) {
    SetShown(arenaStageReward, true);
    // The label counts the stages from one, as the stage counter at the top does.
    arenaStageReward->ApplyReserved(stage + 1, RewardEntry(player->reservedRewards, stage));
  }
  if (arenaCoinReward) {
    SetShown(arenaCoinReward, withCoins);
    if (withCoins) arenaCoinReward->ApplyReserved(stage + 1, RewardEntry(player->coinRewards, stage));
  }
  if (arenaStageReward && arenaCoinReward && withCoins) {
    PlaceRewardSlotsSideBySide();
  } else if (arenaStageReward) {
    const Handle<Node> bar = arenaStageReward->GetNode();
    bar->SetLocalPosition({0, bar->LocalPosition().y, 0});
  }
}

// ---- Mine gas ----

Routine GameView::Gas(Ref<GameMessage> message) {
  if (RuleOf(message)->GetState() != UpdateState::Start) co_return;
  SetShown(mineGas, true);
  SetShown(mineGasWeak, true);
  if (gasDamageUi) gasDamageUi->SetDamage(master->GetGasDamage());
  co_await Seconds(1.5f);
}

Routine GameView::GasFilter(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      SetShown(gasDamageUi, false);
      if (TurnLimitUi) TurnLimitUi->SetCnt(rule->LifeTime);
      StopParticles(mineGas);
      SetShown(mineGasWeak, false);
      SetShown(mineGasAborb, true);
      SetShown(mineGasAborbed, true);
      co_await Seconds(1.5f);
      break;
    case UpdateState::Updated: co_await TurnLimitCounterUpdated(message); break;
    case UpdateState::End:
      SetShown(mineGasLeak, true);
      if (TurnLimitUi) TurnLimitUi->SetCnt(0);
      SetShown(mineGasWeak, true);
      co_await Seconds(1.5f);
      SetShown(TurnLimitUi, false);
      if (gasDamageUi) gasDamageUi->SetDamage(master->GetGasDamage());
      break;
  }
}

// ---- Poison ----

namespace {

// Poison land and poison gas differ only in their object and its count.
Routine PlayPoison(Handle<GameView> view, Ref<GameMessage> message, bool gas) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  const auto count = [view, gas]() -> int& { return gas ? view->poisonGasUseCount : view->poisonLandUseCount; };
  const auto poison = [view, gas] { return gas ? view->poisonGas : view->poisonLand; };
  switch (rule->GetState()) {
    case UpdateState::Start:
      co_await Seconds(0.2f);
      if (!view) co_return;
      ++count();
      SetShown(poison(), true);
      PlayParticles(poison());
      if (rule->Params.Contains("BuffIcon")) {
        view->PulseRuleIcon(rule, "BuffIcon", GameView::RuleValueText(rule->Param2, ""));
      }
      break;
    case UpdateState::Updated: view->UpdateRuleIcon(rule); break;
    case UpdateState::End:
      co_await Seconds(0.2f);
      if (!view) co_return;
      if (--count() <= 0) StopParticles(poison());  // the object stays where it is
      view->RemoveRuleIcon(rule, "BuffIcon");
      break;
  }
}

}  // namespace

Routine GameView::PoisonLand(Ref<GameMessage> message) { co_await PlayPoison(Handle<GameView>(this), message, false); }

Routine GameView::PoisonGas(Ref<GameMessage> message) { co_await PlayPoison(Handle<GameView>(this), message, true); }

// ---- Monster debuffs and raise-dead ----

Routine GameView::ActivateMonDebuff(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      co_await Seconds(0.2f);
      if (rule->Params.Contains("BuffIcon")) PulseRuleIcon(rule, "BuffIcon", RuleValueText(rule->Param2, ""));
      RuleFieldEffectOn(rule, "FieldEffect", false);
      break;
    case UpdateState::Updated: UpdateRuleIcon(rule); break;
    case UpdateState::End: {
      co_await Seconds(0.2f);
      RemoveRuleIcon(rule, "BuffIcon");
      const bool gone = RuleFieldEffectOff(rule, "FieldEffect", false);
      const std::string endEffect = TextParam(*rule, "EndFieldEffect");
      if (gone && !endEffect.empty() && monsterAttackPos) AddEffect(monsterAttackPos, endEffect, 1);
      break;
    }
  }
}

Routine GameView::RaiseDead(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  switch (rule->GetState()) {
    case UpdateState::Start:
      RuleFieldEffectOn(rule, "FieldEffect", true);
      if (rule->Params.Contains("BuffIcon"))
        PulseRuleIcon(rule, "BuffIcon", RuleValueText(rule->Param2, kPercentValue));
      co_await Seconds(0.3f);
      break;
    case UpdateState::Updated: UpdateRuleIcon(rule); break;
    case UpdateState::End:
      RuleFieldEffectOff(rule, "FieldEffect", true);
      RemoveRuleIcon(rule, "BuffIcon");
      co_await Seconds(0.3f);
      break;
  }
}
