/*
 * Shop purchases are sent as cloud function calls against small master tables, and the refusals,
 * prices, rewards and limits are checked on a freshly booted player. The tests share the master
 * tables, the fixture's clock `now` and the player's purse. A test sets its rows or its clock
 * first, then sends calls, then reads the player again, as a user read earlier does not show later
 * purchases. Repeated purchases go through Press with one name, separate ones through Call or Buy.
 */
#include "data/master/const_value.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/shop_banner.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// One package a day, one a week and one a month, each 100 gold for 5 cash and bought twice at most in its period;
// a store package beside them. The player has 1000 gold. The clock starts on Monday 6 May 2030 at noon.
class ShopTest : public ServiceTest {
 protected:
  // The sign-up comes first because RunAsFunction acts on the logged-in player. In DailyShop, id 0
  // is sold for gold, id 1 is a store package and id 2 is a free gift, each id matching its place
  // in the list.
  ShopTest() {
    SignUpPlayer("ada");
    MasterTable& tables = MasterTable::Instance();
    tables.DailyShop = {Package<MasterDailyShopItem>(0), Package<MasterDailyShopItem>(1)};
    tables.DailyShop[0]->EndDate.date = DateTime(2031, 1, 1);
    tables.DailyShop[1]->EndDate.date = DateTime(2031, 1, 1);
    // Emptying the currency info and giving a market id and price turns this row into a store
    // package, which the gold call must refuse.
    tables.DailyShop[1]->BuyWithCurrencyInfo = {};
    tables.DailyShop[1]->MarketItemID = "daily.pack";
    tables.DailyShop[1]->MarketPriceWon = 1200;
    tables.DailyShop.Add(Free(Package<MasterDailyShopItem>(2)));
    tables.DailyShop[2]->EndDate.date = DateTime(2031, 1, 1);
    tables.DailyShop[2]->BuyLimitCount = 1;
    tables.TimeLimitShop = {Free(Package<MasterTimeLimitShopItem>(0))};
    // The page closes at midnight as 10 May begins, three and a half days after the clock's start.
    tables.TimeLimitShop[0]->EndDate.date = DateTime(2030, 5, 10);
    tables.TimeLimitShop[0]->BuyLimitCount = 1;
    tables.TimeLimitShop[0]->SetID = -1;
    tables.WeeklyShop = {Package<MasterWeeklyShopItem>(0)};
    tables.WeeklyShop[0]->WeekRemainder = -1;
    tables.WeeklyShop[0]->WeekDivisor = 1;
    tables.MonthlyShop = {Package<MasterMonthlyShopItem>(0)};
    // Fixed amounts let the tests check exact sums: one package leaves 900 gold and 5 cash.
    RunAsFunction([](CloudCall& call) {
      call.user()->Gold = 1000;
      call.user()->Cash = 0;
    });
  }

  // Builds a row of any shop table that has these common fields. The end date is not set here, so
  // the caller sets it on rows that have one, as the constructor does for daily and time-limited
  // packages.
  template <class Item>
  static Ref<Item> Package(int id) {
    const auto item = New<Item>();
    item->ID = id;
    item->Enabled = true;
    item->BuyLimitCount = 2;
    item->BuyWithCurrencyInfo = {{"CurrencyType", "Gold"}, {"CurrencyValue", 100}};
    const auto cash = New<PackageInnerItem>();
    cash->RewardType = "Cash";
    cash->RewardValue = 5;
    item->Rewards = {cash};
    return item;
  }

  // Changes the given row itself and returns it, so it can wrap Package where a table is filled.
  // Both prices go, in gold and in the store, which leaves the row to the free-gift calls.
  template <class Item>
  static Ref<Item> Free(Ref<Item> item) {
    item->BuyWithCurrencyInfo = {};
    item->MarketItemID = "free.gift";
    item->MarketPriceWon = 0;
    return item;
  }

  // Gives the error alone, and an empty one means the purchase went through. Two calls of Buy are
  // two purchases that both count toward the limit.
  std::string Buy(const std::string& shop, int id = 0) {
    return Call("BuyShopItemWithCurrency", {{"ShopName", shop}, {"ShopItemID", id}}).error;
  }
};

TEST_F(ShopTest, APurchaseIsPaidInGoldFromTheMasterDataAndPays) {
  EXPECT_EQ(Buy("DailyShop"), "");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 900);
  EXPECT_EQ(user->Cash, 5);
  // 50 gold is less than the price of 100, so the next purchase must fail and leave the cash at
  // the 5 of the first one.
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 50; });
  EXPECT_EQ(Buy("DailyShop"), "SHORTAGE_GOLD");
  EXPECT_EQ(BootedUser()->Cash, 5);
}

TEST_F(ShopTest, ARepeatedPurchaseIsNeitherChargedNorPaidTwice) {
  const Dict offer = {{"ShopName", "DailyShop"}, {"ShopItemID", 0}};
  EXPECT_EQ(Press("press-0", "BuyShopItemWithCurrency", offer).error, "");
  EXPECT_EQ(Press("press-0", "BuyShopItemWithCurrency", offer).error, "");
  EXPECT_EQ(BootedUser()->Gold, 900);
  EXPECT_EQ(BootedUser()->Cash, 5);
  // Another press name makes this a second purchase, still within the limit of two, so gold falls
  // from 900 to 800.
  EXPECT_EQ(Press("press-1", "BuyShopItemWithCurrency", offer).error, "");
  EXPECT_EQ(BootedUser()->Gold, 800);
}

// The server opens a bought box by its contents' chances: a content of no chance never comes, and a box of none is not
// sold.
TEST_F(ShopTest, ARandomBoxOpensAsItIsBoughtIntoOneOfItsContents) {
  MasterTable& tables = MasterTable::Instance();
  // The boxes are put back at the end of the test. An ASSERT that failed in between would return
  // before that, so the checks here are EXPECTs.
  const List<Ref<MasterRandomBox>> kept = tables.MasterRandomBox;
  // Rows with the same box id are the contents of one box, and each has its own chance.
  const auto content = [](int box, const char* type, int value, float chance) {
    const auto row = New<MasterRandomBox>();
    row->Enabled = true;
    row->BoxID = box;
    row->Reward = New<GeneralReward>(type, value);
    row->Chance = chance;
    return row;
  };
  // The chances in box 5 add up to 0.25, not 1, yet each opening must pay: two purchases give 2 x
  // 7 = 14 cash. The stamina row has a chance of 0 and must not be drawn. Box 6 has nothing that
  // can be drawn.
  tables.MasterRandomBox = {content(5, "Stamina", 300, 0), content(5, "Cash", 7, 0.25f), content(6, "Cash", 9, 0)};
  const auto box = New<PackageInnerItem>();
  box->RewardType = "RandomBox";
  box->RewardValue = 5;
  tables.DailyShop[0]->Rewards = {box};
  EXPECT_EQ(Buy("DailyShop"), "");
  EXPECT_EQ(Buy("DailyShop"), "");
  EXPECT_EQ(BootedUser()->Cash, 14);
  EXPECT_EQ(BootedUser()->Gold, 800);

  // The two purchases above used up the limit of 2. It is raised to 3 so that the refusal comes
  // from the empty box and not from the limit.
  box->RewardValue = 6;
  tables.DailyShop[0]->BuyLimitCount = 3;
  EXPECT_NE(Buy("DailyShop"), "");
  EXPECT_EQ(BootedUser()->Gold, 800) << "nothing charged for a box that holds nothing";
  tables.MasterRandomBox = kept;
}

TEST_F(ShopTest, StorePackagesAndUnknownOnesAreRefused) {
  // Package 1 exists but has no gold price, while id 7 is not in the table at all, and the two
  // cases give different errors.
  EXPECT_EQ(Buy("DailyShop", 1), "SHOP_ITEM_NOT_FOR_SALE");
  EXPECT_EQ(Buy("DailyShop", 7), "SHOP_ITEM_NOT_FOUND");
  EXPECT_EQ(Buy("OneTimeShop"), "SHOP_ITEM_NOT_FOUND");
  EXPECT_EQ(BootedUser()->Gold, 1000);
}

// Each limit holds until the last moment of its period and opens exactly when the next begins.
TEST_F(ShopTest, LimitsResetExactlyWhenTheServerDayWeekAndMonthTurn) {
  // A shop and the last second of the period that the starting clock falls in: that Monday itself,
  // the Sunday of its week, and 31 May.
  struct Case {
    const char* shop;
    DateTime lastMoment;
  };
  for (const Case& c :
       {Case{"DailyShop", DateTime(2030, 5, 6, 23, 59, 59)}, Case{"WeeklyShop", DateTime(2030, 5, 12, 23, 59, 59)},
        Case{"MonthlyShop", DateTime(2030, 5, 31, 23, 59, 59)}}) {
    // The case before left the clock in a later period, so it is set back to the same noon for
    // each shop.
    now = DateTime(2030, 5, 6, 12);
    // The purse is refilled so that a lack of gold cannot be the cause of a refusal.
    RunAsFunction([](CloudCall& call) { call.user()->Gold = 1000; });
    EXPECT_EQ(Buy(c.shop), "") << c.shop;
    EXPECT_EQ(Buy(c.shop), "") << c.shop;
    EXPECT_EQ(Buy(c.shop), "SHOP_ITEM_SOLD_OUT") << c.shop;
    now = c.lastMoment;
    EXPECT_EQ(Buy(c.shop), "SHOP_ITEM_SOLD_OUT") << c.shop;
    // One second on is midnight of 7 May, of Monday 13 May or of 1 June, the first moment of the
    // next period.
    now = c.lastMoment.AddSeconds(1);
    EXPECT_EQ(Buy(c.shop), "") << c.shop;
  }
}

// One-time packages count for good and follow their chain; a time-limited one sells only while it runs.
TEST_F(ShopTest, OneTimeAndTimeLimitedPackagesSellForGoodWithinTheirLimitInTheirOrderAndTime) {
  MasterTable& tables = MasterTable::Instance();
  tables.OneTimeShop = {Package<MasterOneTimeShopItem>(0), Package<MasterOneTimeShopItem>(1)};
  tables.OneTimeShop[0]->BuyLimitCount = 1;
  // Package 1 now requires package 0, so buying it first is refused with an error of its own.
  tables.OneTimeShop[1]->PrevItem = 0;
  // Goes in beside the free gift at id 0, so the paid package has id 1.
  tables.TimeLimitShop.Add(Package<MasterTimeLimitShopItem>(1));
  tables.TimeLimitShop[1]->EndDate.date = DateTime(2030, 5, 10);
  tables.TimeLimitShop[1]->SetID = -1;

  EXPECT_EQ(Buy("OneTimeShop", 1), "NEED_PURCHASE_PREV_ITEM");
  EXPECT_EQ(Buy("OneTimeShop", 0), "");
  EXPECT_EQ(Buy("OneTimeShop", 0), "SHOP_ITEM_SOLD_OUT");
  EXPECT_EQ(Buy("OneTimeShop", 1), "");
  EXPECT_EQ(Buy("TimeLimitShop", 1), "");
  // This date is in another month and past the end on 10 May. The time-limited package has one of
  // its two purchases left, so its refusal comes from its end date and not from its limit.
  now = DateTime(2030, 6, 2);
  EXPECT_EQ(Buy("OneTimeShop", 0), "SHOP_ITEM_SOLD_OUT") << "in another month still";
  EXPECT_EQ(Buy("TimeLimitShop", 1), "SHOP_ITEM_NOT_FOR_SALE") << "after its end";
  // The history lists the packages in the order they were bought. Three purchases went through in
  // all: 1000 - 3 x 100 = 700 gold and 3 x 5 = 15 cash.
  EXPECT_EQ(BootedUser()->OneTimeShopHistory, (List<int>{0, 1}));
  EXPECT_EQ(BootedUser()->Gold, 700);
  EXPECT_EQ(BootedUser()->Cash, 15);
}

// A paid weekly or time-limited package is told to the friends by the purchase itself, once; a daily one, or a free
// gift, leaves nothing to tell.
TEST_F(ShopTest, APaidWeeklyOrTimeLimitedPurchaseIsToldToTheFriendsOnce) {
  // Reads the player's gift posts from the database anew at each call, so it can be asked before
  // and after a purchase.
  const auto posts = [&] {
    return service->database.Query("SELECT param FROM social_posts WHERE author_id = ? AND type = 'Gift'",
                                   BootedUser()->objectId);
  };
  ASSERT_EQ(Call("SetNickname", {{"Nickname", "Palomino"}}).error, "");
  ASSERT_EQ(Call("BuyShopItemWithCurrency", {{"ShopName", "DailyShop"}, {"ShopItemID", 0}}).error, "");
  EXPECT_EQ(Call("ReqFreeTimeLimitShopItem", {{"ShopItemID", 0}}).error, "");
  EXPECT_TRUE(posts().Empty()) << "a daily package and a free gift are not told";

  const Answer weekly = Call("BuyShopItemWithCurrency", {{"ShopName", "WeeklyShop"}, {"ShopItemID", 0}});
  ASSERT_EQ(weekly.error, "");
  EXPECT_FALSE(weekly.result.AsMap().Contains("Tellable")) << "the telling is the server's own";
  // An ASSERT, because the next line takes the first post and must not run on an empty list.
  ASSERT_EQ(posts().Count(), 1) << "the purchase posts at once";
  const Value param = ParseJson(posts()[0]["param"].AsText());
  EXPECT_EQ(param["TableName"], "WeeklyShop") << "the feed's gift row names the package by its table and id";
  EXPECT_EQ(param["ID"], "0");
}

// A free daily gift comes once a day; a free time-limited one once while its page runs. Neither is sold for gold.
TEST_F(ShopTest, FreeGiftsAreClaimedWithinTheirLimits) {
  const auto claim = [&](const char* function, int id) { return Call(function, {{"ShopItemID", id}}).error; };
  // The two roads do not mix: a package with a price cannot be claimed as a gift, and the gift at
  // id 2 cannot be bought for gold.
  EXPECT_EQ(claim("ReqFreeDailyShopItem", 0), "SHOP_ITEM_NOT_FOR_SALE");
  EXPECT_EQ(Buy("DailyShop", 2), "SHOP_ITEM_NOT_FOR_SALE");
  EXPECT_EQ(claim("ReqFreeDailyShopItem", 2), "");
  EXPECT_EQ(claim("ReqFreeDailyShopItem", 2), "SHOP_ITEM_SOLD_OUT");
  EXPECT_EQ(claim("ReqFreeTimeLimitShopItem", 0), "");
  EXPECT_EQ(claim("ReqFreeTimeLimitShopItem", 0), "SHOP_ITEM_SOLD_OUT");
  // Two gifts of 5 cash were claimed, and the refused calls changed nothing.
  EXPECT_EQ(BootedUser()->Cash, 10);
  EXPECT_EQ(BootedUser()->Gold, 1000);

  // At midnight the daily gift can be claimed again. The time-limited gift is counted over its
  // whole page, so it stays sold out although the page still runs.
  now = DateTime(2030, 5, 7);
  EXPECT_EQ(claim("ReqFreeDailyShopItem", 2), "");
  EXPECT_EQ(claim("ReqFreeTimeLimitShopItem", 0), "SHOP_ITEM_SOLD_OUT");
  EXPECT_EQ(BootedUser()->Cash, 15);
}

TEST_F(ShopTest, ATimeLimitedGiftIsGoneAfterItsPage) {
  // This is exactly the end date set in the constructor: the end is exclusive, so at that very
  // moment the gift is already gone.
  now = DateTime(2030, 5, 10);
  EXPECT_EQ(Call("ReqFreeTimeLimitShopItem", {{"ShopItemID", 0}}).error, "SHOP_ITEM_NOT_FOR_SALE");
  EXPECT_EQ(BootedUser()->Cash, 0);
}

// 100 gold for 10 cash, three times a day, several at once.
TEST_F(ShopTest, TheChargingStationSellsAtItsPriceWithinTheDaysLimit) {
  const auto product = New<MasterChargeProduct>();
  product->Enabled = true;
  product->ProductType = "Gold";
  product->ProductValue = 100;
  product->CurrencyType = "Cash";
  product->CurrencyValue = 10;
  product->BuyLimitCount = 3;
  product->SupportMultiCharge = true;
  MasterTable::Instance().MasterChargeProduct = {product};
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 100; });
  const auto charge = [&](int count) {
    return Call("ChargeProduct", {{"ChargeProductID", 0}, {"ChargeCount", count}}).error;
  };
  // A count of zero is refused as invalid and does not pass as a purchase of nothing.
  EXPECT_EQ(charge(0), "CHARGE_COUNT_INVALID");
  EXPECT_EQ(charge(2), "");
  // Two are used, and two more would make 4 of 3. The whole charge is refused instead of being cut
  // down to the one left, which the next line can still buy.
  EXPECT_EQ(charge(2), "SHOP_ITEM_SOLD_OUT");
  EXPECT_EQ(charge(1), "");
  // Three units in all: 1000 + 3 x 100 = 1300 gold and 100 - 3 x 10 = 70 cash.
  EXPECT_EQ(BootedUser()->Gold, 1300);
  EXPECT_EQ(BootedUser()->Cash, 70);
  now = DateTime(2030, 5, 7);
  EXPECT_EQ(charge(3), "");
  EXPECT_EQ(BootedUser()->Cash, 40);
  // The table holds this same row, so the change counts at once. The day's three are used up by
  // now, yet the error names the count: that check comes before the limit.
  product->SupportMultiCharge = false;
  EXPECT_EQ(charge(2), "CHARGE_COUNT_INVALID");
}

// An unlimited product charged so many times at once that what it pays would not fit a purse's count is refused
// before anything is paid, however affordable its price.
TEST_F(ShopTest, AChargeThatWouldPayMoreThanAPurseCountsIsRefusedUnpaid) {
  // A million units would cost 1,000,000 of the 2,000,000 cash, but pay 5,000,000,000 gold, more
  // than the 2,147,483,647 that a signed 32-bit number holds. 400,000 units pay 2,000,000,000,
  // which fits.
  const auto product = New<MasterChargeProduct>();
  product->Enabled = true;
  product->ProductType = "Gold";
  product->ProductValue = 5000;
  product->CurrencyType = "Cash";
  product->CurrencyValue = 1;
  product->BuyLimitCount = -1;
  product->SupportMultiCharge = true;
  MasterTable::Instance().MasterChargeProduct = {product};
  RunAsFunction([](CloudCall& call) {
    call.user()->Cash = 2'000'000;
    call.user()->Gold = 0;
  });
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 0}, {"ChargeCount", 1'000'000}}).error, "CHARGE_COUNT_INVALID");
  // Price and pay are both untouched after the refusal, so the count is checked before the cash is
  // taken.
  EXPECT_EQ(BootedUser()->Cash, 2'000'000);
  EXPECT_EQ(BootedUser()->Gold, 0);
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 0}, {"ChargeCount", 400'000}}).error, "");
  EXPECT_EQ(BootedUser()->Cash, 1'600'000);
  EXPECT_EQ(BootedUser()->Gold, 2'000'000'000);
}

// A press sent again after its answer was lost is answered as the first was; a new press buys again.
TEST_F(ShopTest, APurchaseRepeatedByItsNameIsAnsweredAsTheFirstAndPaidOnce) {
  const auto product = New<MasterChargeProduct>();
  product->Enabled = true;
  product->ProductType = "Gold";
  product->ProductValue = 100;
  product->CurrencyType = "Cash";
  product->CurrencyValue = 10;
  product->BuyLimitCount = -1;
  MasterTable::Instance().MasterChargeProduct = {product};
  MasterTable::Instance().MileageShop = {New<MasterMileageShopItem>()};
  MasterMileageShopItem& item = *MasterTable::Instance().MileageShop[0];
  item.Enabled = true;
  item.EndDate.date = DateTime(2031, 1, 1);
  item.CurrencyAmount = 30;
  item.ExtraReward = {New<GeneralReward>("Cash", 5)};
  RunAsFunction([](CloudCall& call) {
    call.user()->Cash = 100;
    call.user()->Mileage = 100;
  });

  const Dict offer = {{"ShopName", "DailyShop"}, {"ShopItemID", 0}};
  const Dict charge = {{"ChargeProductID", 0}};
  const Dict mileage = {{"ShopItemID", 0}, {"BuyCount", 1}};
  // The second round sends the same three press names again and must get the same answers, rewards
  // included.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(Press("press-0", "BuyShopItemWithCurrency", offer).result["Rewards"][0]["Cash"], Value(5)) << attempt;
    const auto charged = Press("press-1", "ChargeProduct", charge);
    EXPECT_EQ(charged.error, "");
    EXPECT_EQ(charged.result["Rewards"][0]["Gold"], Value(100)) << attempt;
    const auto bought = Press("press-2", "BuyMileageItem", mileage);
    EXPECT_EQ(bought.error, "");
    EXPECT_EQ(bought.result["Rewards"].AsList().Count(), 1) << attempt;
  }
  // One round adds up to nothing in gold (-100 + 100) and in cash (+5 - 10 + 5), so these two
  // would look the same if it were paid twice. Mileage shows the difference: 70 after one payment,
  // 40 after two.
  EXPECT_EQ(BootedUser()->Gold, 1000);
  EXPECT_EQ(BootedUser()->Mileage, 70);
  EXPECT_EQ(BootedUser()->Cash, 100);

  EXPECT_EQ(Press("press-3", "ChargeProduct", charge).error, "");
  // Calls without a press name are purchases of their own. With press-3 that makes three more
  // charges: 1000 + 3 x 100 = 1300 gold.
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 0}}).error, "");
  EXPECT_EQ(Call("ChargeProduct", {{"ChargeProductID", 0}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, 1300);
  // A new press is no repeat: the limit holds and the player is told so.
  EXPECT_EQ(Buy("DailyShop"), "");
  // The limit of two was used by press-0, counted once for its two tries, and by the purchase just
  // above.
  EXPECT_EQ(Press("press-4", "BuyShopItemWithCurrency", offer).error, "SHOP_ITEM_SOLD_OUT");
}

// Item 0 costs 30 mileage and gives 5 cash; item 1 has no price. The player holds 100 mileage.
TEST_F(ShopTest, MileageBuysByThePieceAndAnItemWithoutPriceIsNotSold) {
  MasterTable& tables = MasterTable::Instance();
  tables.MileageShop = {New<MasterMileageShopItem>(), New<MasterMileageShopItem>()};
  for (int id : {0, 1}) {
    tables.MileageShop[id]->ID = id;
    tables.MileageShop[id]->Enabled = true;
    tables.MileageShop[id]->EndDate.date = DateTime(2031, 1, 1);
    tables.MileageShop[id]->ExtraReward = {New<GeneralReward>("Cash", 5)};
  }
  // Item 1 keeps its default price and must be refused, not handed out for nothing.
  tables.MileageShop[0]->CurrencyAmount = 30;
  RunAsFunction([](CloudCall& call) { call.user()->Mileage = 100; });
  const auto buy = [&](int id, int count) {
    return Call("BuyMileageItem", {{"ShopItemID", id}, {"BuyCount", count}}).error;
  };
  EXPECT_EQ(buy(1, 1), "SHOP_ITEM_NOT_FOR_SALE");
  EXPECT_EQ(buy(0, 0), "CHARGE_COUNT_INVALID");
  // Four pieces would cost 120 of the 100 mileage. Three cost 90, which leaves 10 and pays 3 x 5 =
  // 15 cash.
  EXPECT_EQ(buy(0, 4), "SHORTAGE_MILEAGE");
  EXPECT_EQ(buy(0, 3), "");
  EXPECT_EQ(BootedUser()->Mileage, 10);
  EXPECT_EQ(BootedUser()->Cash, 15);
}

// Two ad recharges of 10 stamina a day, and none at full stamina.
TEST_F(ShopTest, AdRechargesAreCountedByTheServerAndRenewWithTheDay) {
  MasterTable::Const()->StaminaRechargeAd = 10;
  MasterTable::Const()->StaminaRechargeByAdMaxCount = 2;
  // Stamina is emptied first, since a recharge at full stamina is refused whatever the count says.
  RunAsFunction([](CloudCall& call) { Charge(call, "Stamina", call.user()->CurStamina()); });
  // The first two recharges bring 10 each, which gives the 20 checked below, and the third finds
  // the day's count used up.
  for (const char* error : {"", "", "STAMINA_AD_USED_UP"}) EXPECT_EQ(Call("RechargeStaminaAd").error, error);
  EXPECT_EQ(BootedUser()->CurStamina(), 20);
  now = DateTime(2030, 5, 6, 23, 59, 59);
  EXPECT_EQ(BootedUser()->StaminaRechargeByAdCount, 2);
  EXPECT_EQ(Call("RechargeStaminaAd").error, "STAMINA_AD_USED_UP");
  now = DateTime(2030, 5, 7);  // stamina has refilled by itself meanwhile
  // The game offers a recharge only while its count shows one left: its start must see the new day's.
  EXPECT_EQ(BootedUser()->StaminaRechargeByAdCount, 0);
  // Without emptying it again, the recharge would be refused for full stamina and would not show
  // that the new day's count is open.
  RunAsFunction([](CloudCall& call) { Charge(call, "Stamina", call.user()->CurStamina()); });
  EXPECT_EQ(Call("RechargeStaminaAd").error, "");
  // One of the new day's two recharges is still left, so the refusal that follows comes from the
  // full stamina alone.
  RunAsFunction([](CloudCall& call) {
    AddCurrency(*call.user(), "Stamina", call.user()->CurMaxStamina() - call.user()->CurStamina());
  });
  EXPECT_EQ(Call("RechargeStaminaAd").error, "STAMINA_FULL");
}

// Two memberships take the rest of the day's recharges at once, which their button shows; one is an ad's worth.
TEST_F(ShopTest, ADoubleMemberTakesTheRestOfTheDaysAdRechargesAtOnce) {
  MasterTable::Const()->StaminaRechargeAd = 10;
  MasterTable::Const()->StaminaRechargeByAdMaxCount = 3;
  // Only one membership runs at first, so the first recharge brings the ordinary 10 and leaves two
  // of the day's three.
  RunAsFunction([this](CloudCall& call) {
    Charge(call, "Stamina", call.user()->CurStamina());
    call.user()->DiamondMemberDate = now.AddDays(30);
  });
  EXPECT_EQ(Call("RechargeStaminaAd").error, "");
  EXPECT_EQ(BootedUser()->CurStamina(), 10) << "one membership is no double";
  // With the second membership running as well, one call takes both recharges left: 10 + 2 x 10 =
  // 30 stamina, and the count goes from 1 to 3.
  RunAsFunction([this](CloudCall& call) { call.user()->GoldMemberDate = now.AddDays(30); });
  EXPECT_EQ(Call("RechargeStaminaAd").error, "");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->CurStamina(), 30);
  EXPECT_EQ(user->StaminaRechargeByAdCount, 3);
  EXPECT_EQ(Call("RechargeStaminaAd").error, "STAMINA_AD_USED_UP");
}

// The first purchase's reward waits for a store purchase, which only a verified receipt makes, and is taken once.
TEST_F(ShopTest, TheFirstPurchasesRewardIsTakenOnceAndOnlyAfterAPurchase) {
  const auto reward = New<PackageInnerItem>();
  reward->RewardType = "Cash";
  reward->RewardValue = 50;
  MasterTable::Const()->FirstPurchaseReward = {reward};
  EXPECT_EQ(Call("ReqFirstPurchaseReward").error, "FIRST_PURCHASE_REWARD_NOT_EARNED");
  // Sets the state directly, in place of a store purchase. At 1 the reward can be taken, and
  // taking it moves the state to 2, which makes the next request fail.
  RunAsFunction([](CloudCall& call) { call.user()->FirstPurchaseRewardState = 1; });
  EXPECT_EQ(Call("ReqFirstPurchaseReward").error, "");
  EXPECT_EQ(Call("ReqFirstPurchaseReward").error, "ALREADY_TAKEN_REWARD");
  EXPECT_EQ(BootedUser()->Cash, 50);
  EXPECT_EQ(BootedUser()->FirstPurchaseRewardState, 2);
}

}  // namespace

// A level reached offers that level's packages and those of any level, each once and for its hours; a package bought
// already, or of another kind of condition, is not offered.
TEST_F(ShopTest, AReachedLevelOffersItsConditionalPackagesOnceForTheirHours) {
  MasterTable& tables = MasterTable::Instance();
  // Appends a package whose id is its place in the table, so the ids below follow the order of the
  // calls.
  const auto offer = [&](const char* type, const char* condition, int hours) {
    const auto package = Package<MasterConditionalPackageShopItem>(tables.ConditionalPackageShop.Count());
    package->ConditionType = type;
    package->Condition = condition;
    package->BuyLimitCount = 1;
    // With 0 hours the key is left out, and the offer then runs for the default time, which the
    // check below expects to be 24 hours.
    if (hours > 0) package->ExtraInfos.Set("OfferHours", hours);
    tables.ConditionalPackageShop.Add(package);
  };
  // The table must start empty, because the purchase history and the expected offers name the
  // packages by ids counted from 0.
  tables.ConditionalPackageShop.Clear();
  offer("UserLevel", "3", 48);
  offer("UserLevel", "None", 0);
  offer("UserLevel", "30", 48);
  offer("GetNewCard", "", 48);
  offer("UserLevel", "2", 48);
  // Package 4, the one for level 2, is marked as bought, so reaching level 2 must not offer it.
  RunAsFunction([](CloudCall& call) {
    call.user()->Level = 1;
    call.user()->ConditionalPackageShopHistory = {4};
  });
  // Pairs each offer's package id with its end, read from a newly booted user.
  const auto offered = [&] {
    return BootedUser()->CurConditionalPackages.Select([](const Ref<ConditionalPackageInfo>& each) {
      return std::pair(each->PackageID, each->EndDate.ToServerTime());
    });
  };
  RunAsFunction([](CloudCall& call) { AddUserExp(*call.user(), 1); });
  EXPECT_TRUE(offered().Empty()) << "no level reached";

  // Climbs from level 1 through level 2 to level 3, giving each time the experience that the
  // current level asks for.
  RunAsFunction([](CloudCall& call) {
    while (call.user()->Level < 3) AddUserExp(*call.user(), static_cast<int>(call.user()->GetMaxExp()));
  });
  using Offer = std::pair<int, DateTime>;
  // Level 2 brings package 1, which any level offers, and level 3 then brings package 0. Package 2
  // waits for level 30, and package 3 has another kind of condition.
  EXPECT_EQ(offered(), (List<Offer>{{1, now.AddHours(24)}, {0, now.AddHours(48)}}))
      << "levels 2 and 3: package 4 is bought already";
  // An hour later both offers still run. The next level matches package 1 again, but it must not
  // be added a second time.
  now = now.AddHours(1);
  RunAsFunction([](CloudCall& call) { AddUserExp(*call.user(), static_cast<int>(call.user()->GetMaxExp())); });
  EXPECT_EQ(offered().Count(), 2) << "each is offered once";
}
