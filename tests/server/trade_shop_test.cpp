/*
 * Checks the daily trade shop: FetchTradeShop draws the day's offer, and BuyTradeShopItem buys
 * from it by position. The fixture sets two goods and the player's purse, and the tests move `now`
 * across midnight. A purchase never renews the offer here, so a test has to fetch again on a new
 * day before it can buy.
 */
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/shop_goods.h"
#include "server/service_fixture.h"

namespace {

// Two goods: 10 cash for 100 gold, and 10 free cash that an advert triples. The shop shows both; the player has
// 1000 gold and no cash. The clock starts at noon.
class TradeShopTest : public ServiceTest {
 protected:
  TradeShopTest() {
    SignUpPlayer("ada");
    ShopGoods& goods = service->goods;
    goods.TradeShop.Clear();
    for (int id = 0; id < 2; ++id) {
      const auto good = New<MasterPackManShopItem>();
      good->ID = id;
      good->Enabled = true;
      good->Product = New<GeneralReward>("Cash", 10);
      // Good 1 keeps no price, which is what makes it the free one.
      if (id == 0) good->Price = New<GeneralReward>("Gold", 100);
      goods.TradeShop.Add(good);
    }
    // As many places as there are goods, so the draw can't leave either out.
    MasterTable::Const()->TradeShopSellCnt = 2;
    MasterTable::Const()->ShopMultiplierByAd = 3;
    RunAsFunction([](CloudCall& call) {
      call.user()->Gold = 1000;
      call.user()->Cash = 0;
    });
  }

  TradeShopInfo Shop() { return *BootedUser()->TradeShop; }
  // Purchases go by position in the offer, so the tests look up a good's position by its ID and
  // depend on no order.
  int IndexOf(int id) {
    return Shop().SellList.FindIndex([&](const Ref<TradeShopItemInfo>& item) { return item->ID == id; });
  }
  // Refusals are read from the same Result field as "OK".
  Value Buy(int index, bool multiply = false) {
    return Call("BuyTradeShopItem", {{"ItemIdx", index}, {"MultiplyReward", multiply}}).result["Result"];
  }
};

TEST_F(TradeShopTest, GoodsAreDrawnForTheDayAndReplacedAtTheServersMidnight) {
  Call("FetchTradeShop");
  ASSERT_EQ(Shop().SellList.Count(), 2);
  EXPECT_EQ(Shop().NextRefreshDate.ToServerTime(), DateTime(2030, 5, 7));
  EXPECT_EQ(Buy(IndexOf(0)), Value("OK"));
  now = DateTime(2030, 5, 6, 23, 59, 59);
  Call("FetchTradeShop");
  EXPECT_TRUE(Shop().SellList[IndexOf(0)]->SoldOut) << "the same day's offer";
  now = DateTime(2030, 5, 7);
  // Good 1 was never bought, so it is the offer's age that refuses it.
  EXPECT_EQ(Buy(IndexOf(1)), Value("KINGDOM_SHOP_SOLDOUT")) << "an offer of a day gone by";
  Call("FetchTradeShop");
  EXPECT_FALSE(Shop().SellList.Any([](const auto& item) { return item->SoldOut; }));
  EXPECT_EQ(Shop().NextRefreshDate.ToServerTime(), DateTime(2030, 5, 8));
}

// The advert is only the game's word: a free good pays its multiple once, and a priced one never.
TEST_F(TradeShopTest, AGoodSellsOnceAtItsDrawnPriceAndOnlyAFreeOneIsMultiplied) {
  Call("FetchTradeShop");
  EXPECT_EQ(Buy(IndexOf(0), true), Value("OK"));
  EXPECT_EQ(BootedUser()->Gold, 900);
  EXPECT_EQ(BootedUser()->Cash, 10) << "a priced good is not multiplied";
  EXPECT_EQ(Buy(IndexOf(0)), Value("KINGDOM_SHOP_SOLDOUT"));
  EXPECT_EQ(Buy(IndexOf(1), true), Value("OK"));
  EXPECT_EQ(Buy(IndexOf(1), true), Value("KINGDOM_SHOP_SOLDOUT")) << "a second advert pays nothing";
  // 10 from the priced good and 3 * 10 from the free one.
  EXPECT_EQ(BootedUser()->Cash, 40);
  EXPECT_EQ(BootedUser()->Gold, 900);
}

}  // namespace
