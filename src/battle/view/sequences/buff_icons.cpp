// The rules that raise stats, damage, shields or swap chances, repeat skills or hand out buffs, and show no more than
// an icon in the rule row: its picture, the turns left and one value.
#include "base/text.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"

namespace {

const GameView::RoutineRows rules{
    {ComponentType::IncreaseCriticalChance, &GameView::IncreaseCriticalChance},
    {ComponentType::IncreaseCriticalRatio, &GameView::IncreaseCriticalRatio},
    {ComponentType::IncreaseAttackFireRatio, &GameView::IncreaseAttackFireRatio},
    {ComponentType::IncreaseAttackWaterRatio, &GameView::IncreaseAttackWaterRatio},
    {ComponentType::IncreaseAttackEarthRatio, &GameView::IncreaseAttackEarthRatio},
    {ComponentType::IncreaseAttackRatio, &GameView::IncreaseAttackRatio},
    {ComponentType::IncreaseAttackFixed, &GameView::IncreaseAttackFixed},
    {ComponentType::IncreaseAttackCnt, &GameView::IncreaseAttackCnt},
    {ComponentType::IncreaseStat, &GameView::IncreaseStat},
    {ComponentType::IncreaseStatOnlyField, &GameView::IncreaseStatOnlyField},
    {ComponentType::OnEventIncreaseStat, &GameView::OnEventIncreaseStat},
    {ComponentType::IncreaseStatCreateInBattle, &GameView::IncreaseStatCreateInBattle},
    {ComponentType::BaseMultiplier, &GameView::BaseMultiplier},
    {ComponentType::ExplosionBoost, &GameView::ExplosionBoost},
    {ComponentType::WideAreaDamageBoost, &GameView::WideAreaDamageBoost},
    {ComponentType::PoisonBoost, &GameView::PoisonBoost},
    {ComponentType::IncreaseShieldAmount, &GameView::IncreaseShieldAmount},
    {ComponentType::IncreaseShieldLifetime, &GameView::IncreaseShieldLifetime},
    {ComponentType::GiveUserBuff, &GameView::GiveUserBuff},
    {ComponentType::RepeatSkillActive, &GameView::RepeatSkillActive},
    {ComponentType::IncreaseUseageSwapChance, &GameView::IncreaseUseageSwapChance},
};

constexpr const char* kIconKey = "BuffIcon";

Ref<ExtraComponent> RuleOf(const Ref<GameMessage>& message) {
  return message->Get<Ref<ExtraComponent>>("ExtraComponent");
}

}  // namespace

Routine GameView::SetExtraComponentState(Ref<ExtraComponent> component, std::string iconValueFormat,
                                         std::string iconKeyName) {
  switch (component->GetState()) {
    case UpdateState::Start:
      if (component->Params.Contains(iconKeyName)) {
        // The data may write the value its own way.
        if (const Value* format = component->Params.Find("IconValueFormat"); format && format->IsText()) {
          iconValueFormat = format->As<std::string>();
        }
        PulseRuleIcon(component, iconKeyName, RuleValueText(component->Param2, iconValueFormat));
      }
      co_await Seconds(0.3f);
      break;
    case UpdateState::Updated: UpdateRuleIcon(component); break;
    case UpdateState::End:
      RemoveRuleIcon(component, iconKeyName);
      co_await Seconds(0.3f);
      break;
  }
}

Routine GameView::ECIncreaseStat(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  const bool ratio = Text::Contains(rule->Type, "Ratio") || Text::Contains(rule->Type, "Chance");
  co_await SetExtraComponentState(rule, ratio ? kPercentValue : kSignedValue, kIconKey);
}

Routine GameView::ECRatio(Ref<GameMessage> message) {
  co_await SetExtraComponentState(RuleOf(message), kPercentValue, kIconKey);
}

Routine GameView::IncreaseCriticalChance(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseCriticalRatio(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseAttackFireRatio(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseAttackWaterRatio(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseAttackEarthRatio(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseAttackRatio(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseAttackFixed(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseAttackCnt(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseStat(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::IncreaseStatOnlyField(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }
Routine GameView::OnEventIncreaseStat(Ref<GameMessage> message) { co_await ECIncreaseStat(message); }

Routine GameView::BaseMultiplier(Ref<GameMessage> message) { co_await ECRatio(message); }
Routine GameView::ExplosionBoost(Ref<GameMessage> message) { co_await ECRatio(message); }
Routine GameView::WideAreaDamageBoost(Ref<GameMessage> message) { co_await ECRatio(message); }
Routine GameView::PoisonBoost(Ref<GameMessage> message) { co_await ECRatio(message); }
Routine GameView::IncreaseShieldAmount(Ref<GameMessage> message) { co_await ECRatio(message); }
Routine GameView::IncreaseShieldLifetime(Ref<GameMessage> message) { co_await ECRatio(message); }

// These fix their format whatever their type's name says.
Routine GameView::IncreaseStatCreateInBattle(Ref<GameMessage> message) {
  co_await SetExtraComponentState(RuleOf(message), kPercentValue, kIconKey);
}
Routine GameView::GiveUserBuff(Ref<GameMessage> message) {
  co_await SetExtraComponentState(RuleOf(message), kPercentValue, kIconKey);
}
Routine GameView::RepeatSkillActive(Ref<GameMessage> message) {
  co_await SetExtraComponentState(RuleOf(message), "{0}", kIconKey);
}
Routine GameView::IncreaseUseageSwapChance(Ref<GameMessage> message) {
  co_await SetExtraComponentState(RuleOf(message), kSignedValue, kIconKey);
}
