// The shop's offers for gold and diamonds within their limits, the merchant, the token shops and the month's offers.

#include "app/road/shop_road.h"
#include "core/local_text.h"
#include "data/master/const_value.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/meta/social/social_menu.h"
#include "features/shop/cash_charge.h"
#include "features/shop/charging_station.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/random_box.h"
#include "features/shop/shop_box.h"
#include "features/shop/shop_menu.h"
#include "features/shop/trade_shop.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/rewards/item_box.h"

void ShopRoad::StartsRichAndOutOfStamina() {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Gold", kGold);
    profile.Set("Cash", kCash);
    profile.Set("Stamina", 0);
    profile.Set("Mileage", kMileage);
  });
  Launch();
  WaitForHub();
  ASSERT_EQ(Player()->Cash, kCash);
}

// Out of stamina at the lab's start: the lab sends the player to the stamina station.
void ShopRoad::RefillsTheStaminaThatTheLabAsksFor() {
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MastersLab");
  driver->WaitFor("MastersLab/start");
  driver->Wait(0.5f);
  Tap("start");
  driver->WaitFor("StaminaChargingStation/product1/charge");
  driver->Wait(0.5f);
  Shot("stamina-station");
  const int missing = Player()->CurMaxStamina() - Player()->CurStamina();
  Tap("product1/charge");
  Tap("YesNoPopupBox/yes");
  TakeRewards();
  EXPECT_EQ(Player()->CurStamina(), Player()->CurMaxStamina());
  EXPECT_EQ(Player()->Cash, kCash - missing * 2) << "the refill costs what is missing";
  CloseByTheHubsBackButton("StaminaChargingStation");
  Tap("backBtn");  // the lab leaves its closing to the hub's back button
  driver->Wait(1);
  Tap("homeBtn");
  driver->Wait(1);
}

// The daily page opens first; its gift is free once a day.
void ShopRoad::ClaimsTheDailyGift() {
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyGift/buy");
  driver->Wait(0.5f);
  Shot("daily");
  Buy("dailyGift");
  driver->WaitUntil([] { return Player()->DailyShopHistory.Count() == 1; }, "the gift noted");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("dailyGift/soldoutBlocker/soldOutMark")) << "claimed for today, under its marked cover";
  Shot("claimed");
}

// Gold and diamonds pay the master data's prices.
void ShopRoad::BuysStaminaForGoldAndGoldForDiamonds() {
  Buy("dailyStamina");
  EXPECT_EQ(Player()->Gold, kGold - 3000);
  offerCash = Player()->Cash;
  Buy("dailyGold");
  EXPECT_EQ(Player()->Cash, offerCash - 25);
  EXPECT_EQ(Player()->Gold, kGold - 3000 + 8000);
}

// The mystery box, further down the page, shows what it may hold, and opens on the server into one of those.
void ShopRoad::OpensTheMysteryBox() {
  driver->Drag("dailyGold", "dailyGift");
  driver->Wait(0.5f);
  Tap("dailyMystery/boxInfo");
  driver->WaitFor("RandomBoxInfoPopup/box");
  driver->Wait(0.3f);
  Shot("mystery-box");
  CloseByTheHubsBackButton("RandomBoxInfoPopup");
  ReadOn([] { return !Scenes::Find<RandomBoxInfoPopup>(); });
  const List<Ref<MasterRandomBox>> contents = RandomBoxInfoPopup::RowsOf(1);
  const auto holdings = [&contents] {
    return contents.Select([](const Ref<MasterRandomBox>& row) {
      const std::string& kind = row->Reward->RewardType;
      return kind == "Stamina" ? Player()->CurStamina() : Player()->GetCurrency(kind);
    });
  };
  const List<int> before = holdings();
  const int cashBefore = Player()->Cash;
  Buy("dailyMystery");
  const List<int> after = holdings();
  boxCash = Player()->Cash - cashBefore;
  int opened = 0;
  for (int i = 0; i < contents.Count(); ++i) {
    const int paid = contents[i]->Reward->RewardType == "Gold" ? 4000 : 0;
    if (after[i] - before[i] == contents[i]->Reward->RewardValue - paid) ++opened;
  }
  EXPECT_EQ(opened, 1) << "the box held one of its contents, and the gold paid for it is gone";
}

// Two more bought elsewhere meanwhile: the server refuses the fourth, and the screen says why.
void ShopRoad::IsRefusedAGoodSoldOutElsewhere() {
  SeedPlayer([](Dict& profile) {
    List<Value> history = profile["DailyShopHistory"].AsList();
    const Value bought = history.Find([](const Value& entry) { return entry["ShopItemID"] == Value(2); });
    history.Add(bought);
    history.Add(bought);
    profile.Set("DailyShopHistory", history);
  });
  Tap("dailyGold/buy");
  driver->WaitUntil([] { return !ToastText().empty(); }, "the refusal");
  EXPECT_EQ(ToastText(), "Sold out. Come back when the shop restocks.");
  EXPECT_EQ(Player()->Cash, offerCash - 25 + boxCash) << "nothing charged";
  Shot("refused");
}

// A store product shows its store price and says that the store cannot be reached.
void ShopRoad::AsksTheStoreForTheWeeklyPack() {
  Tap("Weekly");
  driver->WaitFor("weeklyPack/buy");
  driver->Wait(0.3f);
  driver->Expect("weeklyPack/price", "$4.99");
  Shot("weekly");
  Tap("weeklyPack/buy");
  driver->WaitFor("PopupBox/ok");
  Shot("store-unavailable");
  Tap("PopupBox/ok");
  EXPECT_EQ(Player()->Cash, offerCash - 25 + boxCash);
}

// Gold at the charging station, two pouches at once.
void ShopRoad::ChargesTwoPouchesOfGold() {
  Tap("ChargingStation");
  driver->WaitFor("chargeGold");
  Shot("charging");
  Tap("chargeGold");
  driver->WaitFor("ChargingStationPopup/product0/charge");
  driver->Wait(0.5f);
  Shot("gold-station");
  const int gold = Player()->Gold;
  Tap("product0/charge");
  driver->WaitFor("ReqBuyItemPopup/plus");
  Tap("plus");
  driver->Wait(0.3f);
  Shot("how-many");
  Tap("buyCount");
  Tap("YesNoPopupBox/yes");
  TakeRewards();
  EXPECT_EQ(Player()->Gold, gold + 2 * 5000);
  EXPECT_EQ(Player()->Cash, offerCash - 25 + boxCash - 2 * 20);
  CloseByTheHubsBackButton("ChargingStationPopup");
}

// Diamonds are sold by the store alone, with their bonuses shown.
void ShopRoad::AsksTheStoreForDiamondsAndReadsThePolicy() {
  Tap("CashCharge");
  driver->WaitFor("diamonds0/buyDiamonds");
  driver->Wait(0.3f);
  driver->Expect("diamonds1/price", "$4.99");
  Shot("diamonds");
  Tap("diamonds3/buyDiamonds");
  AskTheStore("diamonds-store");
  // The withdrawal of a store purchase, in full: the only policy of a player of no particular country.
  EXPECT_FALSE(driver->IsVisible("ShopMenu/policyJP1"));
  Tap("ShopMenu/policy");
  driver->WaitFor("PopupBox/ok");
  driver->Wait(0.3f);
  Shot("policy");
  Tap("PopupBox/ok");
}

// Summon stars buy by the piece: two prism gem bundles.
void ShopRoad::BuysTwoGemBundlesWithSummonStars() {
  Tap("ShopMenu/Mileage");  // the tab, not the bar's count of the stars
  driver->WaitFor("mileageItem0/buyMileage");
  driver->Wait(0.3f);
  Shot("mileage");
  ExpectTheBarsPurseOver(Scenes::Find<ShopMenu>()->GetNode(),
                         {{"mileage", Player()->Mileage}, {"friendPoint", Player()->FriendPoint}},
                         "the summon stars' page");
  const int superGems = Player()->GetCurrency("SuperGem");
  Tap("mileageItem0/buyMileage");
  driver->WaitFor("ReqBuyItemPopup/plus");
  Tap("plus");
  Tap("buyCount");
  TakeRewards();
  EXPECT_EQ(Player()->Mileage, kMileage - 2 * 30);
  EXPECT_EQ(Player()->GetCurrency("SuperGem"), superGems + 2 * 3);
  ExpectTheBarsPurseOver(Scenes::Find<ShopMenu>()->GetNode(),
                         {{"mileage", Player()->Mileage}, {"friendPoint", Player()->FriendPoint}}, "after the trade");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");
  Tap("mapBtn");
  driver->Wait(2);
}

// The merchant has come; what it sells, it sells once.
void ShopRoad::BuysTheMerchantsNewOffer() {
  DragToTheShore();
  driver->WaitFor("Merchant/col");
  Tap("Merchant/col");
  driver->WaitFor("PackManShop/buyGood#1");
  driver->Wait(1);
  Shot("merchant");
  // A new offer for diamonds, then a good of it. Stamina is full by now, so a good of another kind.
  const int beforeRefresh = Player()->Cash;
  Tap("PackManShop/refresh");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Player()->PackManShop->RefreshCount == 1; }, "the new offer");
  driver->Wait(1);
  EXPECT_EQ(Player()->Cash, beforeRefresh - MasterTable::Const()->PackmanRefreshPrice);
  const List<Ref<PackManShopItemInfo>> offer = Player()->PackManShop->SellList;
  merchantPick = offer.FindIndex([](const auto& item) { return item->ProductType != "Stamina"; });
  ASSERT_GE(merchantPick, 0);
  merchantGood = offer[merchantPick];
  const int64_t held = Player()->GetCurrency(merchantGood->CurrencyType);
  Tap(Format("buyGood#{0}", merchantPick + 1));
  Tap("YesNoPopupBox/yes");
  TakeRewards();
  EXPECT_EQ(Player()->GetCurrency(merchantGood->CurrencyType), held - merchantGood->CurrencyAmount)
      << "the price the server drew";
  EXPECT_TRUE(driver->IsVisible("PackManShop/soldOut"));
  Shot("merchant-bought");
  merchantVisit = Player()->PackManShop->AppearCount;
}

void ShopRoad::FindsThePurchasesAfterARestart() {
  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->DailyShopHistory.Count(), 6);
  EXPECT_EQ(Player()->Mileage, kMileage - 2 * 30);
  EXPECT_EQ(Player()->Cash, offerCash - 25 + boxCash - 2 * 20 - MasterTable::Const()->PackmanRefreshPrice -
                                (merchantGood->CurrencyType == "Cash" ? merchantGood->CurrencyAmount : 0));
  EXPECT_TRUE(Player()->PackManShop->SellList[merchantPick]->SoldOut);
  EXPECT_EQ(Player()->PackManShop->AppearCount, merchantVisit) << "the same visit";
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyStamina/buy");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("dailyGift/soldoutBlocker")) << "still claimed today";
  EXPECT_TRUE(driver->IsVisible("dailyGold/soldoutBlocker")) << "sold out for today";
  EXPECT_FALSE(driver->IsVisible("dailyStamina/soldoutBlocker"));
  Shot("after-restart");
}

TEST_F(
    ShopRoad,
    OffersAreBoughtAtTheServersPricesLimitsHoldStaminaIsChargedAndTheMerchantSellsAfterARefreshAllOfItLastingARestart) {
  // A weekday: at the weekend the merchant's new offer comes for a watched ad instead of diamonds.
  serverClock = "2027-01-06T10:00:00Z";  // a Wednesday
  StartServer();
  ASSERT_NO_FATAL_FAILURE(StartsRichAndOutOfStamina());
  RefillsTheStaminaThatTheLabAsksFor();
  ClaimsTheDailyGift();
  BuysStaminaForGoldAndGoldForDiamonds();
  OpensTheMysteryBox();
  IsRefusedAGoodSoldOutElsewhere();
  AsksTheStoreForTheWeeklyPack();
  ChargesTwoPouchesOfGold();
  AsksTheStoreForDiamondsAndReadsThePolicy();
  BuysTwoGemBundlesWithSummonStars();
  ASSERT_NO_FATAL_FAILURE(BuysTheMerchantsNewOffer());
  FindsThePurchasesAfterARestart();
}

// The arena's coins buy in its token shop at the price the server drew, within the shop's limit, and the shop's level
// grows with them; the tower's shop stays closed below its level. Skip tickets are bought by a count on a gauge. A
// restart finds the slot sold, the coins spent and the tickets.
TEST_F(ShopRoad, ATokenShopSellsItsDrawnSlotsForTheModesCoinsAndTheGaugeSkipTicketsLastingARestart) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("ArenaContentCoin", 1'234'567);
    profile.Set("Cash", 1'500);
    profile.Set("Gold", 100'000);
    profile.Set("Stamina", 0);
  });
  Launch();
  WaitForHub();
  ASSERT_EQ(Player()->TokenShopInfos.Count(), 2) << "a record for each shop, drawn at the start";
  const Ref<TokenShopInfo> arena = Player()->TokenShopInfos.First();
  const Ref<TokenShopSlotInfo> first = arena->SlotInfos.First();

  OpenShopAt("Content");
  driver->WaitFor("TOKEN_SHOP_ARENA/buySlot");
  driver->Wait(0.5f);
  driver->Expect("TOKEN_SHOP_ARENA/shopLevel", "Lv.1");
  Shot("tokens");
  Tap("TOKEN_SHOP_ARENA/buySlot");
  Tap("YesNoPopupBox/yes");
  TakeRewards();
  driver->WaitUntil([] { return Player()->TokenShopInfos.First()->UsedToken > 0; }, "the purchase noted");
  EXPECT_EQ(Player()->ArenaContentCoin, 1'234'567 - first->Price) << "the price the server drew";
  EXPECT_EQ(Player()->TokenShopInfos.First()->CurrentExp, first->Price);
  driver->Wait(0.3f);
  EXPECT_EQ(driver->IsVisible("TOKEN_SHOP_ARENA/soldOutBlocker"), first->GetMasterProduct()->BuyLimitCount == 1);
  Shot("tokens-bought");

  Tap("\"Tower\"");
  driver->WaitFor("TOKEN_SHOP_TRIAL_TOWER/lockDesc");
  driver->Expect("TOKEN_SHOP_TRIAL_TOWER/lockDesc", "Opens at level 12");
  Shot("tokens-locked");

  // Skip tickets by the gauge: three, paid in one call, and the day's limit counts them.
  Tap("ChargingStation");
  Tap("chargeSkipTickets");
  driver->WaitFor("ChargingStationPopup/buyTickets");
  driver->Wait(0.5f);
  Tap("gaugePlus");
  Tap("gaugePlus");
  driver->Expect("gaugeItem/productValue", "3");
  driver->Expect("gaugeItem/price", "15");
  Shot("skip-tickets");
  Tap("buyTickets");
  TakeRewards();
  EXPECT_EQ(Player()->SkipTicket, 3);
  EXPECT_EQ(Player()->Cash, 1'500 - 15);
  Tap("gaugeMax");
  driver->Expect("gaugeItem/productValue", "27");  // thirty a day
  CloseByTheHubsBackButton("ChargingStationPopup");

  // The trade shop fetches its day's goods; a free one is taken plain, a priced one at the drawn price.
  Tap("Offers");
  Tap("Trade");
  driver->WaitUntil([] { return Player()->TradeShop->SellList.Count() == 6; }, "the day's goods");
  driver->WaitFor("tradePage/buyTrade");
  driver->Wait(0.5f);
  Shot("trade");
  const List<Ref<TradeShopItemInfo>> goods = Player()->TradeShop->SellList;
  const int free = goods.FindIndex([](const auto& good) { return good->CurrencyType == "None"; });
  const int priced = goods.FindIndex([](const auto& good) { return good->CurrencyType == "Gold"; });
  ASSERT_TRUE(free >= 0 && priced >= 0);
  Tap(Format("buyTrade#{0}", free + 1));
  driver->WaitFor("ShopBuyAdSuggestPopup/noAd");
  Shot("trade-free");
  Tap("noAd");
  TakeRewards();
  driver->WaitUntil([free] { return Player()->TradeShop->SellList[free]->SoldOut; }, "the free good taken");
  const int gold = Player()->Gold;
  Tap(Format("buyTrade#{0}", priced + 1));
  TakeRewards();
  EXPECT_EQ(Player()->Gold, gold - goods[priced]->CurrencyAmount);
  driver->Wait(0.3f);
  Shot("trade-bought");
  // A good taken greys its picture's plate; one still on sale keeps it white.
  const List<Handle<UIListItemTradeShop>> rows =
      Scenes::Find<ShopMenu>()->GetNode()->GetAllInChildren<UIListItemTradeShop>();
  ASSERT_EQ(rows.Count(), 6);
  for (const Handle<UIListItemTradeShop>& row : rows) {
    const Color shade = row->data->SoldOut ? Color{0.5f, 0.5f, 0.5f, 1} : Color();
    EXPECT_EQ(row->itemBox->Get<Widget>()->color, shade) << row->data->ProductType;
  }
  // More gold for the trades, from the page's own way to the gold station: a pouch for diamonds.
  Tap("tradeGold");
  driver->WaitFor("ChargingStationPopup/product0/charge");
  driver->Wait(0.3f);
  Shot("trade-gold-station");
  const int cashBefore = Player()->Cash;
  const int goldBefore = Player()->Gold;
  Tap("product0/charge");
  driver->WaitFor("ReqBuyItemPopup/buyCount");
  Tap("buyCount");
  Tap("YesNoPopupBox/yes");
  TakeRewards();
  EXPECT_GT(Player()->Gold, goldBefore);
  EXPECT_LT(Player()->Cash, cashBefore);
  CloseByTheHubsBackButton("ChargingStationPopup");
  driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(Search::WithInactive); }, "the station closed");

  // Specials sell once, the trunk only after the satchel, and the two stand folded in one stack until opened; the
  // founder's coffer is the store's.
  Tap("OneTime");
  driver->WaitFor("oneTimeCombo/buy");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("oneTimeCombo/reqBlocker")) << "the trunk waits behind the satchel";
  Shot("specials");
  Tap("foldCombo");
  driver->Wait(0.6f);
  Shot("specials-unfolded");
  const int cash = Player()->Cash;
  Buy("oneTimeCombo");
  EXPECT_EQ(Player()->Cash, cash - 200);
  driver->WaitUntil([] { return Player()->OneTimeShopHistory.Count() == 1; }, "the satchel noted");
  driver->Wait(0.6f);
  EXPECT_TRUE(driver->IsVisible("oneTimeCombo/soldoutBlocker"));
  EXPECT_FALSE(driver->IsVisible("oneTimeCombo/reqBlocker"));
  const Handle<ShopCombo> combo = Scenes::Find<ShopCombo>();
  ASSERT_TRUE(combo);
  EXPECT_TRUE(combo->isFold) << "a purchase folds the stack again";
  EXPECT_EQ(combo->oneTimeShopItems.Count(), 2);
  const Handle<Panel> front = combo->oneTimeShopItems[0]->panel, behind = combo->oneTimeShopItems[1]->panel;
  ASSERT_TRUE(front && behind);
  EXPECT_EQ(front->sortingOrder, behind->sortingOrder + 1) << "the satchel's box is drawn in front of the trunk's";
  EXPECT_EQ(front->depth, behind->depth + 1);
  Tap("oneTimeFounder/buy");
  AskTheStore("founder-question");
  EXPECT_EQ(Player()->Cash, cash - 200) << "nothing from the store";
  Shot("specials-bought");

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->SkipTicket, 3);
  EXPECT_TRUE(Player()->TradeShop->SellList[priced]->SoldOut);
  EXPECT_EQ(Player()->OneTimeShopHistory, List<int>{0});
  EXPECT_EQ(Player()->ArenaContentCoin, 1'234'567 - first->Price);
  EXPECT_EQ(Player()->TokenShopInfos.First()->SlotInfos.First()->BuyCount, 1);
  EXPECT_EQ(Player()->TokenShopInfos.First()->SlotInfos.First()->ID, first->ID) << "the same cycle's slots";
}

// The month's offers sell within the month's limit for gold and diamonds, and the store's pack grants nothing. A
// token shop's slots are drawn anew before their time for diamonds. The stamina station leads to the friends who send
// stamina. A restart finds the month's purchases counted.
TEST_F(ShopRoad, TheMonthsOffersSellWithinTheMonthsLimitATokenShopIsRestockedForDiamondsAndFriendsSendStamina) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Gold", kGold);
    profile.Set("Cash", kCash);
  });
  Launch();
  WaitForHub();

  OpenShopAt("Monthly");
  driver->WaitFor("monthlySupplies/buy");
  driver->Wait(0.5f);
  driver->Expect("monthlyPack/price", "$9.99");
  Shot("monthly");
  const int superGems = Player()->GetCurrency("SuperGem");
  Buy("monthlySupplies");
  EXPECT_EQ(Player()->Gold, kGold - 60'000) << "the master data's price";
  EXPECT_EQ(Player()->GetCurrency("SuperGem"), superGems + 5);
  Buy("monthlyChest");
  EXPECT_EQ(Player()->Cash, kCash - 300);
  driver->WaitUntil([] { return Player()->MonthlyShopHistory.Count() == 2; }, "the month's purchases noted");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("monthlyChest/soldoutBlocker")) << "one a month";
  EXPECT_FALSE(driver->IsVisible("monthlySupplies/soldoutBlocker")) << "two a month";
  Tap("monthlyPack/buy");
  AskTheStore();
  EXPECT_EQ(Player()->Cash, kCash - 300) << "nothing from the store";
  Shot("monthly-bought");

  // New slots before their time, for the shop's price in diamonds.
  Tap("Content");
  driver->WaitFor("TOKEN_SHOP_ARENA/resetSlots");
  driver->Wait(0.5f);
  const Ref<TokenShopInfo> before = Player()->TokenShopInfos.First();
  const int resetPrice = before->GetMasterTokenShop()->ResetCostValue;
  Tap("TOKEN_SHOP_ARENA/resetSlots");
  driver->WaitFor("YesNoPopupBox/yes");
  driver->Wait(0.3f);
  Shot("tokens-restock");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil(
      [&] { return Player()->TokenShopInfos.First()->SlotInfos.First()->ID != before->SlotInfos.First()->ID; },
      "the new slots");
  EXPECT_EQ(Player()->Cash, kCash - 300 - resetPrice);
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");

  // The stamina station's way to the news, where friends send stamina.
  Tap("staminaPill");
  driver->WaitFor("StaminaChargingStation/askFriends");
  driver->Wait(0.3f);
  Shot("stamina-friends");
  Tap("StaminaChargingStation/askFriends");
  driver->WaitUntil([] { return bool(Scenes::Find<SocialMenu>()); }, "the news");
  driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(Search::WithInactive); }, "the station closed");

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->MonthlyShopHistory.Count(), 2);
  Tap("shop");
  Tap("Monthly");
  driver->WaitFor("monthlyChest/buy");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("monthlyChest/soldoutBlocker")) << "still sold out this month";
}
