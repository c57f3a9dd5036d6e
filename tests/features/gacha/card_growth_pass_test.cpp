#include "features/gacha/card_growth_pass.h"

#include "battle/model/card_info.h"
#include "core/util.h"
#include "data/master/general_reward.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_table.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_illustration.h"

namespace {

constexpr int kColesPass = 0;

// Cole's growth pass against a real server, with Cole as a new player holds him.
class GrowthPass : public ScreenTest {
 protected:
  GrowthPass() { Connect(); }

  Ref<MasterCardGrowthPass> Pass() const { return MasterTable::Instance().MasterCardGrowthPass[kColesPass]; }
  Ref<CardInfo> Cole() const {
    return user->allCards.Find([&](const auto& card) { return card->MasterCardID == Pass()->TargetCardID; });
  }
  static Handle<UIListItemCardGrowthPassRewards> Step(const Handle<CardGrowthPassPopup>& screen, int step) {
    return screen->rewardList->GetAllItems<UIListItemCardGrowthPassRewards>().Find(
        [step](const auto& row) { return row->data->Step == step; });
  }
};

}  // namespace

// The list opens the pass; its steps run from the highest down, those that Cole's grade reaches are claimable on the
// free side and locked on the side of an upgraded pass, a transcendence step waits for a transcendence whatever the
// grade, and a claim is paid once by the server and then shows as taken.
TEST_F(GrowthPass, TheReachedStepsArePaidOnceAndTheRestWait) {
  ASSERT_TRUE(Cole());
  const int grade = Cole()->Grade;
  const auto list = Open<CardGrowthPassListPopup>("CardGrowthPassListPopup", [&](auto screen) { screen->Init(user); });
  const auto rows = list->passList->GetAllItems<UIListItemCardGrowthPass>();
  ASSERT_EQ(rows.Count(), 1);
  EXPECT_TRUE(rows[0]->noti->IsActive());
  EXPECT_EQ(rows[0]->title->GetText(), Pass()->GetTitle());
  ASSERT_EQ(rows[0]->gradeList.Count(), 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[0]->gradeList[i]->GetColor(), (i <= grade ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1}))
        << "the marks up to Cole's grade are lit";
    EXPECT_EQ(rows[0]->gradeList[i]->SpriteName(), i <= 5 ? "grade_icon2" : "grade_icon3");
  }
  driver->Tap("pass");
  Settle();
  const Handle<CardGrowthPassPopup> screen = Scenes::Find<CardGrowthPassPopup>();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->illust->imageRoot->IsActiveInScene()) << "Cole stands there in his illustration";
  Shot("growth-pass");

  const List<int> order = screen->rewardList->GetDataList<Ref<CardGrowthPassReward>>().Select(
      [](const Ref<CardGrowthPassReward>& step) { return step->Step; });
  EXPECT_EQ(order, (List<int>{5, 4, 3, 2, 1}));
  for (const Ref<CardGrowthPassReward>& step : Pass()->PassRewards) {
    const auto row = Step(screen, step->Step);
    const bool reached = !step->IsTR && grade >= step->Grade;
    SCOPED_TRACE(step->Step);
    EXPECT_EQ(row->freeRewardBtn->IsActive(), reached);
    // The claim stands under the reward, clear of its tile and the amount on it, and above the row's lower edge,
    // where the marker of the highest step reached draws its frame.
    const Rect edge = row->GetNode()->Get<Widget>()->LocalRect();
    for (const auto& [claim, tile] :
         {std::pair{row->freeRewardBtn, row->freePassReward}, std::pair{row->diaRewardBtn, row->diaPassReward}}) {
      const std::optional<Rect> button = Widget::BoundsOf(claim->GetNode(), row->GetNode());
      const std::optional<Rect> box = Widget::BoundsOf(tile->GetNode(), row->GetNode());
      ASSERT_TRUE(button && box);
      EXPECT_LT(button->Top(), box->Bottom());
      EXPECT_GE(button->Bottom(), edge.Bottom() + 8) << "the claim on the row's lower edge";
    }
    EXPECT_FALSE(row->diaRewardBtn->IsActive()) << "the pass is not upgraded";
    EXPECT_TRUE(row->lockObj->IsActive());
    EXPECT_EQ(row->freeRewardBG->IsActive(), !reached);
  }
  const Ref<CardGrowthPassReward> highest =
      Pass()->PassRewards.FindLast([&](const auto& step) { return !step->IsTR && grade >= step->Grade; });
  ASSERT_TRUE(highest) << "the first step asks for the grade a new hero has";
  EXPECT_EQ(screen->cursorRow, Step(screen, highest->Step)) << "the highest step reached";
  EXPECT_TRUE(screen->reqAllRewardsBtn->IsActive());
  // Its marker keeps level with that step while it is in the view, and waits at the view's edge when it is not.
  const auto [bottom, top] =
      ScrollBand(screen->scrollview, {}, screen->cursor->scrollMaxYOffset, screen->cursor->scrollMinYOffset);
  for (const float fraction : {0.0f, 1.0f}) {
    SCOPED_TRACE(fraction);
    screen->scrollview->SetScrollFraction({0, fraction});
    engine->StepFor(0.1f);
    const float mark = screen->cursor->GetNode()->WorldPosition().y;
    const float row = screen->cursorRow->GetNode()->WorldPosition().y;
    EXPECT_GE(mark, bottom - 0.5f);
    EXPECT_LE(mark, top + 0.5f);
    EXPECT_NEAR(mark, std::clamp(row, bottom, top), 0.5f);
  }

  const int gold = user->Gold;
  screen->ReqFreeReward(Step(screen, 1));
  Settle();
  if (hub->GetTop()->GetName() == "RewardPopup") hub->GetTop()->Close();
  Settle();
  EXPECT_EQ(user->Gold, gold + Pass()->PassRewards[0]->FreePassReward->RewardValue);
  EXPECT_TRUE(Step(screen, 1)->rewardedRoot_Free->IsActive());
  EXPECT_FALSE(Step(screen, 1)->freeRewardBtn->IsActive());
  EXPECT_EQ(screen->curInfo->RewardedSteps, List<int>{1});
  std::string error;
  user->CallCloudFunction("ReqCardGrowthPassReward",
                          {{"MasterID", kColesPass}, {"ReqStep", 5}, {"UpgradeReward", false}},
                          [&](const CloudResult& result) { error = result.error; });
  Settle();
  EXPECT_EQ(error, "NOT_CLEAR_CONDITION") << "a transcendence step asks for a transcendence";
}

namespace {

// With more passes than the strip holds, the shown pass's tab stands 20 units right of the strip's middle, and both
// the strip and the steps stand where they belong from the frame the pass is shown in.
TEST_F(GrowthPass, TheShownPassesTabStandsALittleRightOfTheStripsMiddle) {
  List<Ref<MasterCardGrowthPass>>& passes = MasterTable::Instance().MasterCardGrowthPass;
  const int before = passes.Count();
  for (int id = 1; id <= 4; ++id) {
    const Ref<MasterCardGrowthPass> copy = Util::DeepCopy(Pass());
    copy->ID = before - 1 + id;
    passes.Add(copy);
  }
  const Ref<MasterCardGrowthPass> middle = passes[before + 1];
  Vec2 tabsAtOnce, stepsAtOnce;
  const auto screen = Open<CardGrowthPassPopup>("CardGrowthPassPopup", [&](auto popup) {
    popup->Init(user, middle);
    tabsAtOnce = popup->tabScrollview->Scroll();
    stepsAtOnce = popup->scrollview->Scroll();
  });
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->tabScrollview->Scroll(), tabsAtOnce);
  EXPECT_EQ(screen->scrollview->Scroll(), stepsAtOnce) << "opened at the highest step reached";
  EXPECT_NE(stepsAtOnce, Vec2{}) << "the highest step reached is the lowest, away from the list's start";
  ASSERT_EQ(screen->createdTabs.Count(), before + 4);
  const Handle<CardGrowthPassTab> tab =
      screen->createdTabs.Find([&](const auto& each) { return each->Idx == middle->ID; });
  ASSERT_TRUE(tab);
  const std::optional<Rect> place = Widget::BoundsOf(tab->GetNode(), screen->tabScrollview->GetNode());
  ASSERT_TRUE(place);
  EXPECT_NEAR(place->Center().x - screen->tabScrollview->LocalRect().Center().x, 20, 0.5f);
  passes.RemoveRange(before, passes.Count() - before);
}

// The list opens with the highest step reached at its top: the steps under it, which "Claim all" pays with it, fill
// the view below it, and the step above it (the next to reach) is out of the view.
TEST_F(GrowthPass, TheListOpensWithTheHighestStepReachedAtItsTop) {
  ASSERT_TRUE(Cole());
  for (const auto& [grade, inView] : {std::pair{2, List<int>{3, 2, 1}}, std::pair{3, List<int>{4, 3, 2}}}) {
    SCOPED_TRACE(grade);
    Cole()->Grade = grade;
    const auto screen =
        Open<CardGrowthPassPopup>("CardGrowthPassPopup", [&](auto popup) { popup->Init(user, Pass()); });
    ASSERT_TRUE(screen && screen->cursorRow);
    EXPECT_EQ(screen->cursorRow->data->Step, inView.First());
    const Rect view = screen->scrollview->LocalRect();
    const auto whole = [&](const Handle<UIListItemCardGrowthPassRewards>& row) {
      const std::optional<Rect> place = Widget::BoundsOf(row->GetNode(), screen->scrollview->GetNode());
      return place && place->Top() <= view.Top() + 0.5f && place->Bottom() >= view.Bottom() - 0.5f;
    };
    const List<int> shown = screen->rewardList->GetAllItems<UIListItemCardGrowthPassRewards>()
                                .Where([&](const auto& row) { return whole(row); })
                                .Select([](const auto& row) { return row->data->Step; });
    EXPECT_EQ(shown, inView);
    screen->Close();
    Settle();
  }
}

}  // namespace
