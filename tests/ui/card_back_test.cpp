/*
 * Drives the deck's card back selector as a player would: opening it, buying and applying a card
 * back, trying one in a practice battle and tapping a row. The fixture first rewrites one master
 * record, then each test opens the selector for deck 0 and lets it settle before reading or
 * tapping. The purchase test connects to a server and follows the user's gold, owned card backs
 * and deck setting; the practice battle test checks instead that no call was made.
 */
#include "battle/view/scene/informal_start.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "ui/framework/informal_battle.h"
#include "ui/framework/skins/card_back_selector.h"
#include "ui/framework/skins/skin_rows.h"
#include "ui/screen_fixture.h"

namespace {

// The shipped card backs: the retired True Knot that every deck starts with, Ember for 150 diamonds with 30% off in
// its season (here 100 diamonds, running now), and Tide for 4000 gold.
class CardBackTest : public ScreenTest {
 protected:
  // The discount's window is laid around the server's time, so it is running whenever the tests
  // run. 100 less 30% is the 70 they expect.
  CardBackTest() {
    ember->BeginDiscountDate = ServerDateTime(Util::GetServerTime().AddDays(-1));
    ember->EndDiscountDate = ServerDateTime(Util::GetServerTime().AddDays(2));
    ember->Repeat.clear();
    ember->Price = New<GeneralReward>("Cash", 100);  // within a newcomer's means
  }

  // With -1 the selector picks the row itself, here Ember; 0 or 2 asks for that card back by its
  // ID.
  Handle<CardBackSelector> OpenSelector(int focus = -1) {
    const auto selector = Open<CardBackSelector>(
        "CardBackSelector", [&](Handle<CardBackSelector> screen) { screen->Apply(user, 0, focus); });
    driver->Wait(1.5f);
    return selector;
  }

  Ref<MasterCardBack> ember = MasterTable::Instance().MasterCardBack[1];
};

TEST_F(CardBackTest, TheFirstOnSaleIsCentredAndACardBackIsBoughtAndSetThroughTheServer) {
  Connect();
  EXPECT_EQ(CardBackSelector::ListCardBacks(user, Util::GetServerTime()).Items(), (std::vector{0, 1, 2}));
  EXPECT_EQ(CardBackSelector::PriceNow(*ember, Util::GetServerTime()), 70);
  OpenSelector();
  driver->Expect("selectedName", "Ember");
  driver->Expect("buyBtn", "70");
  Shot("card-back-selector");
  driver->Back();
  driver->Wait(2);

  // The deck's own card back wears the in-use mark and offers nothing to apply.
  OpenSelector(0);
  EXPECT_TRUE(driver->IsVisible("objUsing"));
  EXPECT_FALSE(driver->IsVisible("objNotOwned"));
  EXPECT_FALSE(driver->IsVisible("applyBtn"));
  Shot("card-back-in-use");
  driver->Back();
  driver->Wait(2);

  // Read before the purchase, so that the check below is of the 4000 spent, whatever gold a
  // newcomer starts with.
  const int gold = user->Gold;
  const auto selector = OpenSelector(2);
  driver->Expect("selectedName", "Tide");
  driver->Tap("buyBtn");
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  driver->WaitUntil([&] { return hub->heard.Contains("Opened RewardPopup"); }, "the reward");
  driver->Wait(1.5f);
  Shot("card-back-reward");
  driver->Back();
  driver->WaitFor("applyBtn");
  EXPECT_EQ(user->Gold, gold - 4000);
  EXPECT_TRUE(user->CardBackList.Contains(2));
  Shot("card-back-bought");

  // Applying also closes the selector, so its handle tests false at the end.
  driver->Tap("applyBtn");
  driver->WaitUntil([&] { return user->BattleSetting[0]->CardBackID == 2; }, "the card back set");
  driver->Wait(2);
  EXPECT_FALSE(selector);
}

TEST_F(CardBackTest, ACardBackNotOwnedIsTriedInAPracticeBattle) {
  InformalBattle::Install(&StartInformalBattle);
  const auto selector = OpenSelector(2);
  driver->Expect("selectedName", "Tide");
  EXPECT_FALSE(driver->IsVisible("applyBtn"));
  driver->Tap("previewBtn");
  driver->Wait(3);
  EXPECT_FALSE(selector->IsActive()) << "hidden while the battle is open";
  driver->Wait(4);
  Shot("card-back-battle");
  EXPECT_TRUE(offline->calls.Empty()) << "the server never sees a practice battle";
}

TEST_F(CardBackTest, ATappedRowIsCentred) {
  OpenSelector();
  driver->Expect("selectedName", "Ember");
  driver->Tap("cardBack#3");  // the right-hand row
  driver->Wait(1.5f);
  driver->Expect("selectedName", "Tide");
  EXPECT_FALSE(driver->IsVisible("applyBtn"));
  Shot("card-back-tapped");
  // The number goes by where the rows now stand: #3 was Tide while Ember was centred, and #1 is
  // Ember once Tide is.
  driver->Tap("cardBack#1");  // now Ember, on the left
  driver->Wait(1.5f);
  driver->Expect("selectedName", "Ember");
}

}  // namespace
