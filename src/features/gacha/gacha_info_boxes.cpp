/*
 * Turns a gacha's odds and the legend guarantee into label text, with the running events worked
 * in. The chance box is filled when Apply is called; the detail box refreshes itself on each user
 * data broadcast and on a repeating timer, from OnEnable until OnDisable. Both ask RulesHost for
 * the current events anew each time they are filled.
 */
#include "features/gacha/gacha_info_boxes.h"

#include "core/radio_station.h"
#include "core/text_util.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/app_services.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr float kFirstUpdate = 0.1f;
constexpr float kUpdateEvery = 1;
// The name under which the repeating call is registered; OnDisable cancels by it, so both must use
// the same one.
constexpr const char* kCalls = "UpdateInfo";

// The largest raise of tier `tier` that the running events give the diamond summons' odds; 0 for none.
double CashBonus(int tier) {
  // Raises do not add up: events of 0.5 and 2 for one tier give 2. Starting from 0 also means a
  // negative value has no effect.
  double bonus = 0;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    if (event->Action.starts_with("CashGacha") && event->Action == Format("CashGacha{0}", tier) &&
        event->Param1 == "Chance") {
      bonus = std::max(bonus, event->Param2);
    }
  }
  return bonus;
}

}  // namespace

void GachaChanceInfoBox::Apply(const CardGachaShop& cgs) {
  List<double> weights;
  // Weights are matched to labels and to CashBonus by position, not by the row's Tier, so the rows
  // of a type must stand in tier order from 0.
  for (const Ref<GachaChance>& row : Tables().GachaChance) {
    if (row->Type == cgs.ChanceType) weights.Add(row->Chance);
  }
  List<double> bonus = List<double>::Filled(weights.Count(), 0);
  if (cgs.CurrencyType10 == "Cash") {
    for (int n = 0; n < weights.Count(); ++n) {
      bonus[n] = CashBonus(n);
      weights[n] += bonus[n];
    }
  }
  // The sum is taken after the raises, so one raised tier lowers the share of the others: weights
  // 70, 25 and 5 with 5 added to the last sum to 105 and show 66.67%, 23.81% and 9.52%.
  const double sum = weights.Sum();
  for (int i = 0; i < chanceTexts.Count(); ++i) {
    const Handle<Label>& label = chanceTexts[i];
    if (i >= weights.Count()) {
      label->SetText("??%");
      continue;
    }
    label->SetText(Format("{0:0.00%}", sum > 0 ? weights[i] / sum : 0));
    label->SetAlpha(1);
    if (const auto blink = label->GetNode()->Get<AlphaTweener>()) {
      blink->SetEnabled(bonus[i] != 0);
      if (bonus[i] == 0) blink->ResetToBeginning();
      // Set again because resetting the blink may leave the label at the tween's starting alpha.
      label->SetAlpha(1);
    }
  }
}

void GachaDetailInfoBox::OnEnable() {
  RadioStation::OnUserDataUpdated.Subscribe(this, &GachaDetailInfoBox::UpdateInfo);
  Every(kFirstUpdate, kUpdateEvery, [this] { UpdateInfo_(); }).Named(kCalls);
}

void GachaDetailInfoBox::OnDisable() {
  RadioStation::OnUserDataUpdated.Unsubscribe(this, &GachaDetailInfoBox::UpdateInfo);
  CancelCalls(kCalls);
}

void GachaDetailInfoBox::UpdateInfo_() {
  if (const Ref<UserInfo> user = AppServices::CurrentUser()) UpdateInfo(user);
}

void GachaDetailInfoBox::UpdateInfo(const Ref<UserInfo>& user) {
  // Events of a legend guarantee that comes sooner lower its goal by their second parameter.
  int goal = MasterTable::Const()->LegendGuarenteeStandard;
  int cut = 0;
  bool lowered = false;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    if (!event->Action.starts_with("CashGacha") || event->Action != "CashGacha3" || event->Param1 != "Count") {
      continue;
    }
    // Cuts of several events add up, and the cast drops fractions. With a standard of 300, a count
    // of 120 and one event of 50, the label reads 120 / 250(-50), the goal in yellow.
    const int k = static_cast<int>(event->Param2);
    goal -= k;
    cut -= k;
    lowered = true;
  }
  const int count = user->LegendGuaranteeCount;
  currentGuaranteeCounter->SetText(lowered ? Format("{0} / [FFFF00]{1}[-]({2})", count, goal, cut)
                                           : Format("{0} / {1}", count, goal));
  // Enough cuts can bring the goal to 0 or below; the bar is then empty instead of dividing by it.
  guaranteeBar->SetValue(goal > 0 ? static_cast<float>(count) / goal : 0, false);
  const int avoid = user->LegendAvoidOverlapCount;
  const int target = user->TargetLegendAvoidOverlapCount;
  // The shown count is capped at the target, so 7 towards 5 reads 5/5.
  avoidOverlabCount->SetText(Format("{0}/{1}", std::min(avoid, target), target));
  avoidOverlabIcon->SetColor(avoid < target ? Color{0.7f, 0.7f, 0.7f, 0.5f} : Color{1, 1, 1, 1});
  fullCountIcon->SetActive(avoid >= target);
  avoidOverlapTooltip->GetNode()->SetActive(target > 0);
  avoidOverlapTooltip->TOOLTIP_STRING = GetLocalStr("NEW_LEGEND_GUARANTEE_DESC_2");
}
