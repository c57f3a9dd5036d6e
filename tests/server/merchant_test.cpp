/*
 * Checks the travelling merchant's timetable, its sales and its two kinds of refresh. The
 * constructor replaces the goods and rules in the running service, the tests send shop calls, and
 * Visit reads the outcome back from the stored player. FetchPackManShop has to come first in a
 * test that buys or refreshes, because it is the call that brings the merchant and draws its
 * offers.
 */
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/shop_goods.h"
#include "server/service_fixture.h"

namespace {

// Five goods: good i gives 10 + i cash for 100 gold. The merchant shows three, stays two hours, is away one, and
// may be refreshed twice for 20 cash. The player has 1000 gold and 100 cash.
class MerchantTest : public ServiceTest {
 protected:
  MerchantTest() {
    SignUpPlayer("ada");
    ShopGoods& goods = service->goods;
    // The goods already loaded are dropped, so that each offer drawn must be one of the five
    // below.
    goods.PackManShop.Clear();
    for (int id = 0; id < 5; ++id) {
      const auto good = New<MasterPackManShopItem>();
      good->ID = id;
      good->Enabled = true;
      // The amount differs for each good, so the cash received tells which good was sold: good 3
      // gives 13.
      good->Product = New<GeneralReward>("Cash", 10 + id);
      good->Price = New<GeneralReward>("Gold", 100);
      goods.PackManShop.Add(good);
    }
    ConstValue& rules = *MasterTable::Const();
    rules.PackmanSellCnt = 3;
    rules.PackmanStayMinutes = 120;
    rules.PackmanAwayMinutes = 60;
    rules.PackmanMaxRefreshCnt = 2;
    rules.PackmanRefreshPrice = 20;
    RunAsFunction([](CloudCall& call) {
      call.user()->Gold = 1000;
      call.user()->Cash = 100;
    });
  }

  // Returns the visit as stored at this moment. A copy kept in a variable does not follow later
  // calls, so the tests ask again after each change.
  PackManShopInfo Visit() { return *BootedUser()->PackManShop; }
  // The index is a position in the drawn SellList, not the ID of a good.
  Answer Buy(int index) { return Call("BuyPackManShopItem", {{"ItemIdx", index}}); }
};

TEST_F(MerchantTest, TheMerchantComesWithDrawnGoodsStaysAndComesBackAfterItsAbsence) {
  const Value fetched = Call("FetchPackManShop").result;
  PackManShopInfo visit = Visit();
  ASSERT_EQ(visit.SellList.Count(), 3);
  EXPECT_EQ(fetched["SellList"].AsList().Count(), 3);
  EXPECT_EQ(visit.AppearCount, 1);
  EXPECT_EQ(visit.EndDate.ToServerTime(), now.AddMinutes(120));
  EXPECT_EQ(visit.NextAppearMinutes, 60);
  List<int> ids = visit.SellList.Select([](const auto& item) { return item->ID; });
  EXPECT_EQ(ids.Distinct().Count(), 3) << "no good twice";
  for (const auto& item : visit.SellList) {
    EXPECT_EQ(item->ProductValue, 10 + item->ID);
    EXPECT_EQ(item->CurrencyAmount, 100);
  }

  const DateTime arrived = now;
  // The stay ends at minute 120 and the absence at minute 180. Minutes 119 and 179 are the last
  // whole minutes of each, and a fetch at either must not begin a new visit.
  for (const DateTime moment : {arrived.AddMinutes(119), arrived.AddMinutes(179)}) {
    now = moment;
    Call("FetchPackManShop");
    EXPECT_EQ(Visit().AppearCount, 1) << "still here, or still away";
  }
  // Exactly at 120 + 60 minutes the merchant is back, and its new stay is counted from this fetch.
  now = arrived.AddMinutes(180);
  Call("FetchPackManShop");
  EXPECT_EQ(Visit().AppearCount, 2);
  EXPECT_EQ(Visit().EndDate.ToServerTime(), now.AddMinutes(120));
}

TEST_F(MerchantTest, WithoutGoodsTheMerchantStaysAway) {
  // The list is emptied before the first fetch, so there is nothing to draw and no appearance may
  // be counted.
  service->goods.PackManShop.Clear();
  Call("FetchPackManShop");
  EXPECT_TRUE(Visit().SellList.Empty());
  EXPECT_EQ(Visit().AppearCount, 0);
}

// The price is the one the server drew, and an offer sells once: a repeat after a lost answer is told it is sold.
TEST_F(MerchantTest, AnOfferIsBoughtOnceAtTheDrawnPrice) {
  Call("FetchPackManShop");
  // Worked out from the offer before it is bought: if good 3 was drawn at position 1, the player
  // ends with 100 + 10 + 3 = 113 cash.
  const int cash = 100 + 10 + Visit().SellList[1]->ID;
  EXPECT_EQ(Buy(1).result["Result"], Value("OK"));
  // A sold offer is reported in Result, not as an error, and gold stays at 900 because only the
  // first call paid.
  EXPECT_EQ(Buy(1).result["Result"], Value("KINGDOM_SHOP_SOLDOUT"));
  EXPECT_EQ(BootedUser()->Gold, 900);
  EXPECT_EQ(BootedUser()->Cash, cash);
  EXPECT_TRUE(Visit().SellList[1]->SoldOut);
  // Three offers have positions 0 to 2, so 3 is the first one out of range.
  EXPECT_NE(Buy(3).error, "") << "beyond what is shown";

  // With 50 gold against a price of 100 the sale must fail whole: no payment, and the offer stays
  // unsold.
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 50; });
  EXPECT_EQ(Buy(0).error, "SHORTAGE_GOLD");
  EXPECT_FALSE(Visit().SellList[0]->SoldOut);

  // The end of the stay is exclusive: at minute 120 itself the shop is closed. The player still
  // has only 50 gold, so the answer also shows that closing is told ahead of the shortage.
  now = now.AddMinutes(120);
  EXPECT_EQ(Buy(2).error, "LABEL_KINGDOM_SHOP_FINISH");
}

TEST_F(MerchantTest, PaidRefreshesCostDiamondsUpToTheLimitAndARepeatIsNotPaidAgain) {
  Call("FetchPackManShop");
  Buy(0);
  // Taken after the purchase, because the good bought pays out cash too and would blur the price
  // of the refreshes.
  const int cash = BootedUser()->Cash;
  EXPECT_EQ(Press("refresh", "RefreshPackManShop").error, "");
  EXPECT_EQ(Press("refresh", "RefreshPackManShop").error, "") << "the lost answer's repeat";
  EXPECT_EQ(Visit().RefreshCount, 1);
  EXPECT_EQ(BootedUser()->Cash, cash - 20);
  EXPECT_FALSE(Visit().SellList.Any([](const auto& item) { return item->SoldOut; })) << "a fresh offer";
  // Sent without the earlier press name, this counts as a new refresh. It is the second and last
  // allowed, bringing the cost to 2 * 20 = 40.
  EXPECT_EQ(Call("RefreshPackManShop").error, "");
  EXPECT_EQ(Call("RefreshPackManShop").result["ErrCode"], Value("MAX_PACKMAN_SHOP_REFRESH_COUNT"));
  EXPECT_EQ(Visit().RefreshCount, 2);
  EXPECT_EQ(BootedUser()->Cash, cash - 40);
}

// The game only says that an ad ran: the event's allowance, counted here, is all that holds free refreshes.
TEST_F(MerchantTest, FreeRefreshesNeedTheirEventAndStopAtItsAllowance) {
  Call("FetchPackManShop");
  EXPECT_EQ(Call("FreeRefreshPackManShop").result["ErrCode"], Value("TimeOutFreeRefreshEvent"));
  const auto event = New<EnchantEvent>();
  event->Atb = "PackmanShop";
  event->Action = "SetMaxFreeRefreshCnt";
  // This is the allowance: two free refreshes pass and the third is refused.
  event->Param2 = 2;
  event->DayOfWeek = -1;
  event->BeginDate.date = DateTime(2030, 1, 1);
  event->EndDate.date = DateTime(2031, 1, 1);
  MasterTable::Instance().EnchantEvent.Add(event);
  for (const char* refused : {"", "", "MAX_PACKMAN_SHOP_FREE_REFRESH_COUNT"}) {
    EXPECT_EQ(Call("FreeRefreshPackManShop").result.AsMap().GetOr("ErrCode", ""), Value(refused));
  }
  // The refused third try is not counted, and none of the free ones touched the 100 cash.
  EXPECT_EQ(Visit().FreeRefreshCount, 2);
  EXPECT_EQ(BootedUser()->Cash, 100);
}

}  // namespace
