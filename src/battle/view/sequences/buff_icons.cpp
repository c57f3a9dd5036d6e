// The rules that raise stats, damage, shields or swap chances, repeat skills or hand out buffs, and show no more than
// an icon in the rule row: its picture, the turns left and one value.
#include "base/text.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/rule_icons.h"

namespace {

// Most of them show their value as a percentage or a signed number; the stat raises choose by their type's name.
const RoutineRows rules{
    {ComponentType::IncreaseCriticalChance, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseCriticalRatio, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseAttackFireRatio, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseAttackWaterRatio, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseAttackEarthRatio, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseAttackRatio, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseAttackFixed, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseAttackCnt, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseStat, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseStatOnlyField, &GameView::ECIncreaseStat},
    {ComponentType::OnEventIncreaseStat, &GameView::ECIncreaseStat},
    {ComponentType::IncreaseStatCreateInBattle, &GameView::ECRatio},
    {ComponentType::BaseMultiplier, &GameView::ECRatio},
    {ComponentType::ExplosionBoost, &GameView::ECRatio},
    {ComponentType::WideAreaDamageBoost, &GameView::ECRatio},
    {ComponentType::PoisonBoost, &GameView::ECRatio},
    {ComponentType::IncreaseShieldAmount, &GameView::ECRatio},
    {ComponentType::IncreaseShieldLifetime, &GameView::ECRatio},
    {ComponentType::GiveUserBuff, &GameView::ECRatio},
    {ComponentType::RepeatSkillActive, &GameView::RepeatSkillActive},
    {ComponentType::IncreaseUseageSwapChance, &GameView::IncreaseUseageSwapChance},
};

constexpr const char* kIconKey = "BuffIcon";

Ref<ExtraComponent> RuleOf(const Ref<GameMessage>& message) {
  return message->Get<Ref<ExtraComponent>>("ExtraComponent");
}

// The rule's icon comes with its value written in `iconValueFormat`, shows the turns left and goes with the rule.
Routine SetExtraComponentState(GameView& view, Ref<ExtraComponent> component, std::string iconValueFormat,
                               std::string iconKeyName) {
  switch (component->GetState()) {
    case UpdateState::Start:
      if (component->Params.Contains(iconKeyName)) {
        // The data may write the value its own way.
        if (const Value* format = component->Params.Find("IconValueFormat"); format && format->IsText()) {
          iconValueFormat = format->As<std::string>();
        }
        RuleIcons::Pulse(view, component, iconKeyName, RuleIcons::ValueText(component->Param2, iconValueFormat));
      }
      co_await Seconds(0.3f);
      break;
    case UpdateState::Updated: RuleIcons::Update(view, component); break;
    case UpdateState::End:
      RuleIcons::Remove(view, component, iconKeyName);
      co_await Seconds(0.3f);
      break;
  }
}

}  // namespace

Routine GameView::ECIncreaseStat(Ref<GameMessage> message) {
  const Ref<ExtraComponent> rule = RuleOf(message);
  const bool ratio = Text::Contains(rule->Type, "Ratio") || Text::Contains(rule->Type, "Chance");
  co_await SetExtraComponentState(*this, rule, ratio ? RuleIcons::kPercentValue : RuleIcons::kSignedValue, kIconKey);
}

Routine GameView::ECRatio(Ref<GameMessage> message) {
  co_await SetExtraComponentState(*this, RuleOf(message), RuleIcons::kPercentValue, kIconKey);
}

// The repeat and the swap chances fix their format whatever their type's name says.
Routine GameView::RepeatSkillActive(Ref<GameMessage> message) {
  co_await SetExtraComponentState(*this, RuleOf(message), "{0}", kIconKey);
}
Routine GameView::IncreaseUseageSwapChance(Ref<GameMessage> message) {
  co_await SetExtraComponentState(*this, RuleOf(message), RuleIcons::kSignedValue, kIconKey);
}
