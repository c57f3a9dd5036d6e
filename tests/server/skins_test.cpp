/*
 * Buys skins, a skin set and card skins through the service and checks what is charged, refused
 * and owned. The fixture fills the master tables in memory and gives the player 300 cash; each
 * test then sends its calls and reads the result from the booted user. A call works on the state
 * that the calls before it left, so their order within a test matters.
 */
#include "core/server_clock.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

// Skin 0 costs 100 and has one item; skin 1 is 20% off and in a set with card back 1. The player has 300.
class SkinShopTest : public ServiceTest {
 protected:
  SkinShopTest() {
    SignUpPlayer("ada");
    MasterTable& tables = MasterTable::Instance();
    tables.UISkin = {ForSale<MasterUISkin>(0, 100), ForSale<MasterUISkin>(1, 100)};
    tables.UISkin[0]->SkinItems = {New<UISkinItemInfo>()};
    tables.UISkin[0]->SkinItems[0]->Type = "Duck";
    tables.UISkin[0]->SkinItems[0]->Cash = 30;
    tables.UISkin[1]->DiscountRatio = 0.2f;
    tables.UISkin[1]->EndDiscountDate.date = now.AddDays(1);
    tables.MasterCardBack = {ForSale<MasterCardBack>(0, 40), ForSale<MasterCardBack>(1, 40)};
    tables.UISkinSet = {ForSale<MasterUISkinSet>(0, 105)};
    // The set pairs the discounted skin 1 with card back 1, which has no discount, so the two
    // discount flags of a purchase differ.
    tables.UISkinSet[0]->UISkinID = tables.UISkinSet[0]->CardBackID = 1;
    RunAsFunction([](CloudCall& call) { call.user()->Cash = 300; });
  }

  // The callers pass IDs in table order, so a row's index equals its ID.
  template <class Item>
  static Ref<Item> ForSale(int id, int cash) {
    const auto item = New<Item>();
    item->ID = id;
    item->Enabled = true;
    item->Price = New<GeneralReward>("Cash", cash);
    return item;
  }
};

TEST_F(SkinShopTest, ASkinIsBoughtOnceAndOnlyThenUsedOrFurnished) {
  const Dict skin = {{"UISkinID", 0}, {"BattleSettingIndex", 0}, {"Discount", false}};
  for (auto [function, error] : {std::pair{"SetUISkin", "SKIN_NOT_OWNED"},
                                 {"BuyUISkinItem", "SKIN_NOT_OWNED"},
                                 {"BuyUISkin", ""},
                                 {"BuyUISkin", "SKIN_NOT_FOR_SALE"},
                                 {"SetUISkin", ""},
                                 {"BuyUISkinItem", ""},
                                 {"BuyUISkinItem", "SKIN_NOT_FOR_SALE"}}) {
    EXPECT_EQ(Call(function, skin).error, error) << function;
  }
  const Ref<UserInfo> user = BootedUser();
  // 300 less 100 for the skin and 30 for its item; the refused calls took nothing.
  EXPECT_EQ(user->Cash, 170);
  EXPECT_EQ(user->BattleSetting[0]->UISkinID, 0);
  EXPECT_EQ(user->GetUISkinItemCount(0), 1);
}

TEST_F(SkinShopTest, ASetCostsWhatThePlayerWasShown) {
  const auto buy = [&](bool backDiscount) {
    return Call("BuyUISkinSet", {{"UISkinSetID", 0}, {"UISkinDiscount", true}, {"CardBackDiscount", backDiscount}})
        .error;
  };
  // Card back 1 has no discount, so a claim to have been shown one is refused and the skin stays
  // unsold for the next line.
  EXPECT_EQ(buy(true), "DISCOUNT_ENDED");
  EXPECT_EQ(buy(false), "");
  const Ref<UserInfo> user = BootedUser();
  // Less than the set's own 105, as the discount on skin 1 lowers the set's price too.
  EXPECT_EQ(user->Cash, 300 - 95);
  EXPECT_TRUE(user->UISkinList.Contains(1) && user->CardBackList.Contains(1));
}

// A discount and a hero's set that run for an hour either side of the call are sold, whatever the game's clock of the
// same process has been set to.
TEST_F(SkinShopTest, SalesRunByTheTimeOfTheCall) {
  Util::SetServerTime(now.AddYears(-1));
  // The clock belongs to the whole process, so it is reset on leaving, or later tests would start
  // a year behind.
  const ScopeExit forget([] { Util::ResetServerClock(); });
  MasterTable& tables = MasterTable::Instance();
  tables.UISkin[1]->BeginDiscountDate.date = now.AddHours(-1);
  const auto set = New<MasterCardSkin>();
  set->ID = 1;
  set->Enabled = true;
  set->CardID = 27;
  set->SetPrice = New<GeneralReward>("Cash", 50);
  set->SetBeginDate.date = now.AddHours(-1);
  set->SetEndDate.date = now.AddHours(1);
  // The blank row in front puts the set at index 1, equal to its ID.
  tables.MasterCardSkin = {New<MasterCardSkin>(), set};

  EXPECT_EQ(Call("BuyUISkin", {{"UISkinID", 1}, {"Discount", true}}).error, "");
  EXPECT_EQ(Call("BuyCardSkinSet", {{"SkinID", 1}}).error, "");
  // Skin 1 costs 100 less 20%, so 80, and the card skin set 50.
  EXPECT_EQ(BootedUser()->Cash, 300 - 80 - 50);
}

}  // namespace
