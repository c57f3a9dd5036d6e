/*
 * Checks the event shop with a clock set by hand and a small stock of made-up goods. The
 * constructor writes the shop, its goods and its constants into the master tables and then boots
 * the game, after which the player's CurEventShop holds the goods drawn. From there a test moves
 * the clock or changes the purse, sends a call and reads the shop back. TotalRefreshCount links
 * the calls: it rises when the goods turn, and a purchase sends it along, so the server can refuse
 * one made from goods that have been replaced.
 */
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/shop_goods.h"
#include "server/service_fixture.h"

namespace {

// One event shop from 1 to 10 May 2030 with eleven goods, good i giving i + 1 gold for 10 tokens; nine are on show,
// new ones come at midnight and noon or at once for 30 tokens. The player has 100 tokens; the clock starts at noon.
class EventShopTest : public ServiceTest {
 protected:
  EventShopTest() {
    SignUpPlayer("ada");
    MasterTable& tables = MasterTable::Instance();
    const auto shop = New<MasterEventShop>();
    shop->ID = 0;
    shop->Enabled = true;
    shop->BeginDate.date = DateTime(2030, 5, 1);
    shop->EndDate.date = DateTime(2030, 5, 10);
    ShopGoods& goods = service->goods;
    // Goods that were there before are dropped, so that the draw can pick from ids 0 to 10 only.
    goods.KingdomShop.Clear();
    for (int i = 0; i < 11; ++i) {
      const auto good = New<MasterPackManShopItem>();
      good->ID = i;
      good->Enabled = true;
      good->Weight = 10;
      // The amounts 1 to 11 are all different, so the gold a good gives also tells which good it
      // is. The tests rely on this to find duplicates and to check what was paid.
      good->Product = New<GeneralReward>("Gold", i + 1);
      good->Price = New<GeneralReward>("EventToken", 10);
      goods.KingdomShop.Add(good);
      shop->KingdomShopItemIDs.Add(i);
    }
    tables.MasterEventShop = {shop};
    MasterTable::Const()->EventShopSellCnt = 9;
    MasterTable::Const()->EventShopRefreshPerDay = 2;
    MasterTable::Const()->EventShopRefreshPrice = 30;
    RunAsFunction([](CloudCall& call) {
      call.user()->EventToken = 100;
      call.user()->Gold = 0;
    });
    // The boot comes last, once the tables, the constants and the purse are all in place.
    Call("GameBoot");
  }

  Ref<EventShopInfo> Shop() { return BootedUser()->CurEventShop; }

  // Sends the shop's id and count as they have just been read, so a test of outdated goods must
  // build its parameters itself. With a press name the same purchase can be sent twice as one
  // press.
  Answer Buy(int index, const std::string& press = "") {
    const Ref<EventShopInfo> shop = Shop();
    Dict params{{"MasterEventShopID", shop->MasterEventShopID},
                {"TotalRefreshCount", shop->TotalRefreshCount},
                {"ItemIdx", index}};
    return press.empty() ? Call("BuyEventShopItem", params) : Press(press, "BuyEventShopItem", params);
  }
};

TEST_F(EventShopTest, NineDistinctGoodsAreDrawnAndTurnExactlyAtMidnightAndNoonUntilTheShopCloses) {
  Ref<EventShopInfo> shop = Shop();
  ASSERT_EQ(shop->MasterEventShopID, 0);
  EXPECT_TRUE(shop->Refreshable);
  EXPECT_EQ(shop->RefreshPriceET, 30);
  ASSERT_EQ(shop->SellList.Count(), 9);
  List<int> amounts = shop->SellList.Select([](const auto& item) { return item->ProductValue; });
  // Sorting puts equal amounts side by side, so comparing neighbours is enough to find a good that
  // was drawn twice.
  amounts.Sort();
  for (int i = 1; i < amounts.Count(); ++i) EXPECT_NE(amounts[i], amounts[i - 1]) << "a good at most once";
  EXPECT_TRUE(shop->SellList.All([](const auto& item) { return item->CurrencyType == "EventToken"; }));
  // Two turns a day fall at 0:00 and 12:00. The clock starts at noon on 6 May, so the next turn is
  // the midnight that begins 7 May.
  EXPECT_EQ(shop->NextRefreshDate.ToServerTime(), DateTime(2030, 5, 7));

  now = DateTime(2030, 5, 6, 23, 59, 59);
  Call("RefreshKingdomShopByTime");
  EXPECT_EQ(Shop()->TotalRefreshCount, 0) << "asked a moment early";
  now = DateTime(2030, 5, 7);
  Call("RefreshKingdomShopByTime");
  Call("RefreshKingdomShopByTime");
  shop = Shop();
  EXPECT_EQ(shop->TotalRefreshCount, 1) << "asked again after a lost answer";
  EXPECT_EQ(shop->NextRefreshDate.ToServerTime(), DateTime(2030, 5, 7, 12));

  now = DateTime(2030, 5, 9, 18);
  Call("RefreshKingdomShopByTime");
  EXPECT_EQ(Shop()->NextRefreshDate.ToServerTime(), DateTime(2030, 5, 10)) << "never past the shop's end";
  // The end date is already outside the shop's time: at that very moment the id becomes -1 and the
  // list is empty.
  now = DateTime(2030, 5, 10);
  Call("RefreshKingdomShopByTime");
  EXPECT_EQ(Shop()->MasterEventShopID, -1);
  EXPECT_TRUE(Shop()->SellList.Empty());
}

TEST_F(EventShopTest, AGoodSellsOnceForItsDrawnPriceAndOnlyFromTheGoodsTheGameShowed) {
  const int gold = Shop()->SellList[2]->ProductValue;
  EXPECT_EQ(Buy(2, "press-1").error, "");
  EXPECT_EQ(Buy(2, "press-1").error, "") << "a repeat after a lost answer is answered as the first";
  Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->EventToken, 90);
  EXPECT_EQ(user->Gold, gold);
  EXPECT_TRUE(user->CurEventShop->SellList[2]->SoldOut);
  EXPECT_EQ(Buy(2, "press-2").error, "KINGDOM_SHOP_SOLDOUT");

  // Read before the clock moves, so that the purchase below carries the count of the goods shown
  // before midnight.
  const Ref<EventShopInfo> shown = Shop();
  now = DateTime(2030, 5, 7);
  const Answer stale = Call(
      "BuyEventShopItem", {{"MasterEventShopID", 0}, {"TotalRefreshCount", shown->TotalRefreshCount}, {"ItemIdx", 3}});
  EXPECT_EQ(stale.error, "EVENT_SHOP_CHANGED") << "the goods turned meanwhile";
  // The places run from 0 to 8, so 9 is the first index past the end.
  EXPECT_NE(Buy(9).error, "") << "only nine places";
  user = BootedUser();
  EXPECT_EQ(user->EventToken, 90);
  EXPECT_EQ(user->Gold, gold);
}

// A free good pays the shop's multiple to a player of two memberships, as the game shows it, and its plain amount to
// anyone else.
TEST_F(EventShopTest, AFreeGoodPaysTwoMembershipsItsMultiple) {
  MasterTable::Const()->ShopMultiplierByAd = 3;
  RunAsFunction([](CloudCall& call) {
    // A currency of "None" makes a good free. The change is made on the player's own drawn goods,
    // not on the master entries.
    for (const int i : {0, 1}) call.user()->CurEventShop->SellList[i]->CurrencyType = "None";
  });
  const int first = Shop()->SellList[0]->ProductValue;
  const int second = Shop()->SellList[1]->ProductValue;
  ASSERT_EQ(Buy(0).error, "");
  EXPECT_EQ(BootedUser()->Gold, first);
  RunAsFunction([](CloudCall& call) {
    // Both memberships run into 2031, beyond the test's clock. If the two goods gave 4 and 6 gold,
    // the first purchase would pay 4 and the second 3 * 6, which makes 22 in all.
    call.user()->DiamondMemberDate = DateTime(2031, 1, 1);
    call.user()->GoldMemberDate = DateTime(2031, 1, 1);
  });
  ASSERT_EQ(Buy(1).error, "");
  EXPECT_EQ(BootedUser()->Gold, first + 3 * second);
  EXPECT_EQ(BootedUser()->EventToken, 100) << "free goods cost nothing";
}

TEST_F(EventShopTest, NewGoodsAtOnceCostTheirTokensOnceAndAShortPurseIsRefused) {
  const Dict press{{"PriceType", "EventToken"}};
  EXPECT_EQ(Press("refresh-1", "RefreshEventShop", press).error, "");
  EXPECT_EQ(Press("refresh-1", "RefreshEventShop", press).error, "");
  Ref<UserInfo> user = BootedUser();
  // 100 tokens less one price of 30. A second charge for the repeated press would leave 40.
  EXPECT_EQ(user->EventToken, 70);
  EXPECT_EQ(user->CurEventShop->TotalRefreshCount, 1);
  EXPECT_EQ(user->CurEventShop->RefreshCount, 1);
  EXPECT_EQ(user->CurEventShop->NextRefreshDate.ToServerTime(), DateTime(2030, 5, 7)) << "the turn by time stays";
  EXPECT_EQ(Call("RefreshEventShop", {{"PriceType", "Cash"}}).error, "EVENT_SHOP_NOT_REFRESHABLE");
  // One token below the price of 30. Neither this refusal nor the one for "Cash" may turn the
  // goods, so the count stays at 1.
  RunAsFunction([](CloudCall& call) { call.user()->EventToken = 29; });
  EXPECT_EQ(Call("RefreshEventShop", {{"PriceType", "EventToken"}}).error, "SHORTAGE_EVENTTOKEN");
  EXPECT_EQ(BootedUser()->CurEventShop->TotalRefreshCount, 1);
}

}  // namespace
