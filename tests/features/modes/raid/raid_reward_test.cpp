/*
 * Opens the reward screen with a made-up reward list and follows its timed presentation by
 * stepping the engine. Apply takes the outcome, the player's place and the rewards; rows then
 * appear one after another, and a pop-up over the screen pauses that until it is closed.
 */
#include "features/modes/raid/raid_reward.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/screen_fixture.h"

namespace {

class RaidRewardScreen : public ScreenTest {};

TEST_F(RaidRewardScreen, RowsAreDealtOneByOneAndAScreenOverTheRewardsHidesThemAndHoldsTheDealing) {
  const Handle<RaidReward> screen = Open<RaidReward>("RaidReward", [](auto reward) {
    // Place 0 means no place, and only the first reward holds a box, which is still closed when
    // the last row has landed.
    reward->Apply(true, 0,
                  ParseJson(R"([{"Gold": 300, "RaidBoxTier": "1"},
        {"Gold": 500}, {"Gold": 700}])")
                      .AsList());
  });
  engine->StepFor(1.9f);  // the result, then the first row
  EXPECT_EQ(screen->rank->GetText(), "-") << "no place";
  ASSERT_EQ(screen->createdRewardBars.Count(), 1);

  ClientUtil::ShowPopupBox("over the rewards", screen);
  engine->StepFor(2);
  EXPECT_EQ(screen->createdRewardBars.Count(), 2) << "the row on its way lands, the next one waits";
  const auto faded = [&] { return screen->GetNode()->Get<Widget>()->GetAlpha(); };
  EXPECT_FLOAT_EQ(faded(), 0);
  EXPECT_FALSE(screen->CanClose());

  driver->Tap("PopupBox/ok");
  engine->StepFor(3);
  EXPECT_FLOAT_EQ(faded(), 1);
  EXPECT_EQ(screen->createdRewardBars.Count(), 3);
  EXPECT_TRUE(screen->btnOpenAll->IsActive()) << "a box is still closed";
  // The first request to close is spent on opening the box, so the screen stays.
  screen->ReqClose();
  EXPECT_TRUE(screen->btnClose->IsActive()) << "closing opened every box instead";
}

// A boss that got away shows no place for the player; a fallen boss shows it, the bare number.
TEST_F(RaidRewardScreen, ThePlaceShowsOnlyWhenTheBossFell) {
  // Both rounds pass place 3, so the outcome alone decides whether it shows.
  for (const bool win : {true, false}) {
    const Handle<RaidReward> screen = Open<RaidReward>(
        "RaidReward", [win](auto reward) { reward->Apply(win, 3, ParseJson(R"([{"Gold": 300}])").AsList()); });
    engine->StepFor(1);
    const Handle<Node> place = screen->rank->GetNode();
    EXPECT_EQ(place->IsActiveInScene(), win);
    EXPECT_EQ(driver->IsVisible("RaidReward/rank"), win);
    if (win) EXPECT_EQ(screen->rank->GetText(), "3");
    Shot(win ? "raid-reward-fell" : "raid-reward-got-away");
    // Closed before the next round, so that the lookup by path finds only the new screen.
    screen->Close();
    Settle();
  }
}

}  // namespace
