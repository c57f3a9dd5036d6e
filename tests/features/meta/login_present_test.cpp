/*
 * Plays the daily login present through a day: the run of dates and its doubled gifts, the end of
 * the booster, and the claim with its answer. The screen is opened on a prepared user, and a claim
 * lands in the offline call list, where the test answers it by hand. That gap between request and
 * answer lets the second test close the screen in between.
 */
#include "features/meta/login_present.h"

#include "core/server_clock.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/membership_box.h"

namespace {

Handle<Node> ChildOf(const Handle<LayoutContainer>& grid, int index) { return grid->GetNode()->Child(index); }
// A gift's cell keeps its label under "amount", while a date's cell has none of that name and is
// searched itself. Inactive labels count too.
Handle<Label> LabelIn(const Handle<Node>& cell) {
  const Handle<Node> amount = cell->Find("amount");
  return (amount ? amount : cell)->GetInChildren<Label>(Search::WithInactive);
}

TEST(LoginPresent, FiveDatesFillTheBarOfTheRun) {
  // The bar gains 0.225 for each date and reaches 1 at the fifth: three dates give 1 - 2 * 0.225 =
  // 0.55. With no date it falls below zero, and the value is not clamped.
  EXPECT_FLOAT_EQ(DailyLoginPresent::BarValue(3), 0.55f);
  EXPECT_FLOAT_EQ(DailyLoginPresent::BarValue(5), 1);
  EXPECT_FLOAT_EQ(DailyLoginPresent::BarValue(0), -0.125f);
}

TEST_F(ScreenTest, TheLoginPresentMarksTheRunAndDoublesItsGiftsWhileTheBoosterRuns) {
  user->ChainLogin = 3;
  // Taken yesterday, so today's gift is still open and the take button shows.
  user->LoginGiftTakenTime = Util::GetServerTime().AddDays(-1);
  user->ChainLoginBoostDate = Util::GetServerTime().AddDays(2);
  const auto present = Open<DailyLoginPresent>("DailyLoginPresent", [&](auto screen) { screen->Init(user, {}, {}); });
  engine->StepFor(1.2f);
  // The doubled texts are worked out from these kept amounts, which is what lets the screen return
  // to the base when the booster ends. The fourth cell goes from 10 to 20 and back to 10.
  ASSERT_EQ(present->oriRewardValue, (List<int>{1000, 30, 30, 10, 3000})) << "the amounts written in the cells";
  for (int index = 0; index < 5; ++index) {
    const Handle<Node> date = ChildOf(present->date, index);
    const bool reached = index < 3;
    EXPECT_FLOAT_EQ(date->LocalScale().x, reached ? 1 : 0.8f) << index;
    const Handle<Label> amount = LabelIn(ChildOf(present->diaList, index));
    EXPECT_EQ(amount->GetText(), std::to_string(present->oriRewardValue[index] * 2)) << index;
    // Green marks the booster, at full strength for the three dates of the run and at half beyond
    // it.
    EXPECT_EQ(amount->GetColor(), (Color{0, reached ? 1 : 0.5f, 0, 1})) << index;
    EXPECT_EQ(ChildOf(present->diaList, index)->Find("reached")->IsActive(), reached) << index;
  }
  EXPECT_EQ(LabelIn(ChildOf(present->date, 4))->GetText().back(), '+');
  EXPECT_FLOAT_EQ(present->presentBar->GetValue(), 0.55f);
  EXPECT_TRUE(present->loginBoostUsing->timeLabel->IsActive());
  EXPECT_EQ(present->loginBoostUsing->timeLabel->GetText().rfind(ClientUtil::GetLocalStr("LABEL_JOIN_GUILD") + " ", 0),
            0u)
      << "the small box heads its time as the shop's does: " << present->loginBoostUsing->timeLabel->GetText();
  EXPECT_FALSE(present->diaMemberUsing->timeLabel->IsActive());
  EXPECT_TRUE(present->takeBtn->IsActive());
  Shot("login-present");

  // The booster ends: the base amounts, white for the run and grey beyond.
  user->ChainLoginBoostDate = Util::GetServerTime().AddDays(-1);
  present->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {user});  // as the hub passes on the player's new state
  engine->StepFor(2.2f);
  const Handle<Label> fourth = LabelIn(ChildOf(present->diaList, 3));
  EXPECT_EQ(fourth->GetText(), "10");
  EXPECT_EQ(fourth->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));

  // Today's gift taken: the time to the next one, and its close asks the hub for the offers of that moment.
  present->OnReqBtn();
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "ReqTodayChainLoginReward");
  // An answer with an empty reward list still counts as taken.
  offline->calls[0].finish({.reply = {{"Rewards", List<Value>()}}});
  engine->StepFor(1.2f);
  EXPECT_TRUE(present->takeTodayChainLoginReward);
  EXPECT_FALSE(present->takeBtn->IsActive());
  EXPECT_TRUE(present->informText->IsActive());
  // A reward popup left on top is closed first, so that the present is the screen that closes
  // next.
  if (hub->GetTop()->GetName() == "RewardPopup") hub->GetTop()->Close();
  Settle();
  present->Close();
  Settle();
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) {
    return line.starts_with("ShowConditionalPackagePopup - TakeTodayLoginReward None");
  })) << Text::Join(hub->heard, "|");
}

// A gift answered after the present was closed is still shown, over the screen that opened it.
TEST_F(ScreenTest, TheLoginPresentClosedBeforeTheAnswerStillShowsTheGift) {
  user->ChainLogin = 2;
  user->LoginGiftTakenTime = Util::GetServerTime().AddDays(-1);
  const auto present = Open<DailyLoginPresent>("DailyLoginPresent", [&](auto screen) { screen->Init(user, {}, {}); });
  engine->StepFor(1.2f);
  present->OnReqBtn();
  ASSERT_EQ(offline->calls.Count(), 1);
  // The request is still open here, so its answer has to work without the screen that sent it: the
  // reward popup opens and the user's taken time moves to today.
  present->Close();
  Settle();
  offline->calls[0].finish({.reply = {{"Rewards", List<Value>{Dict{{"RewardType", "Gold"}, {"RewardValue", 1000}}}}}});
  Settle();
  EXPECT_TRUE(hub->heard.Contains("Opened RewardPopup")) << Text::Join(hub->heard, "|");
  EXPECT_EQ(user->LoginGiftTakenTime.Date(), Util::GetServerTime().Date());
}

}  // namespace
