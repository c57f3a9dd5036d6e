#include "features/gacha/gacha_info_boxes.h"

#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kHeroes = 1;  // diamonds, five tiers of odds

class SummonInfoBoxes : public ScreenTest {
 protected:
  // A running event of the diamond summons' legend tier.
  void Run(const std::string& param1, double param2) {
    const auto event = New<EnchantEvent>();
    event->Action = "CashGacha3";
    event->Param1 = param1;
    event->Param2 = param2;
    services.running.Add(event);
  }
};

}  // namespace

// Each label reads its tier's share, raised by the running events of the diamond summons, which make it blink; a
// label beyond the tiers reads "??%".
TEST_F(SummonInfoBoxes, TheChancesOfEachTierWithTheRaiseOfTheRunningEvents) {
  Run("Chance", 0.01);
  Run("Chance", 0.03);  // the largest raise counts
  const auto box = Show<GachaChanceInfoBox>(R"(<Row component="GachaChanceInfoBox">
      <Label id="chanceTexts"/><Label id="chanceTexts"/><Label id="chanceTexts"/>
      <Label id="chanceTexts"><With class="AlphaTweener" from="1" to="0.3" duration="0.5" repeat="PingPong" enabled="false"/></Label>
      <Label id="chanceTexts"/><Label id="chanceTexts"/></Row>)");
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kHeroes];
  box->Apply(*shop);
  // The hero summon's weights are 0.52, 0.3, 0.15 and 0.03 and none for the myths; the legends' grow by 0.03.
  const List<std::string> expected = {"50.49%", "29.13%", "14.56%", "5.83%", "0.00%", "??%"};
  for (int i = 0; i < expected.Count(); ++i) EXPECT_EQ(box->chanceTexts[i]->GetText(), expected[i]) << i;
  EXPECT_TRUE(box->chanceTexts[3]->GetNode()->Get<AlphaTweener>()->IsEnabled()) << "the raised tier blinks";
}

// The counter of the legend guarantee reads the goal that the running events lower, in yellow with the change, and
// the count towards no repeated legend stops at its goal.
TEST_F(SummonInfoBoxes, TheGuaranteesGoalComesDownWithItsEvents) {
  const auto box = Show<GachaDetailInfoBox>(R"(<Column component="GachaDetailInfoBox">
      <Label id="currentGuaranteeCounter"/><ProgressBar id="guaranteeBar" size="200 10"/>
      <Sprite id="avoidOverlapTooltip" sprite="icon_help" size="20" component="TooltipBtn"/>
      <Label id="avoidOverlabCount"/><Sprite id="avoidOverlabIcon" sprite="icon_help" size="20"/>
      <Node id="fullCountIcon"/></Column>)");
  const int goal = MasterTable::Const()->LegendGuarenteeStandard;
  user->LegendGuaranteeCount = 35;
  user->LegendAvoidOverlapCount = 4;
  user->TargetLegendAvoidOverlapCount = 3;
  box->UpdateInfo(user);
  EXPECT_EQ(box->currentGuaranteeCounter->GetText(), Format("35 / {0}", goal));
  EXPECT_EQ(box->avoidOverlabCount->GetText(), "3/3");
  EXPECT_TRUE(box->fullCountIcon->IsActive());
  EXPECT_EQ(box->avoidOverlabIcon->GetColor(), (Color{1, 1, 1, 1}));

  Run("Count", 10);
  Run("Count", 5);
  Run("Chance", 20);  // raises a chance, not the goal
  user->LegendAvoidOverlapCount = 1;
  box->UpdateInfo(user);
  EXPECT_EQ(box->currentGuaranteeCounter->GetText(), Format("35 / [FFFF00]{0}[-](-15)", goal - 15));
  EXPECT_FLOAT_EQ(box->guaranteeBar->GetValue(), 35.0f / (goal - 15));
  EXPECT_EQ(box->avoidOverlabCount->GetText(), "1/3");
  EXPECT_FALSE(box->fullCountIcon->IsActive());
  EXPECT_EQ(box->avoidOverlabIcon->GetColor(), (Color{0.7f, 0.7f, 0.7f, 0.5f}));
}
