// The festival market, the diamonds' station and the stamina that watched ads and memberships recharge.

#include "app/road/shop_road.h"
#include "core/local_text.h"
#include "data/master/const_value.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/cash_charge.h"
#include "features/shop/charging_station.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/shop_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/popup_boxes.h"

// The festival market sells the goods the server drew for lantern tokens: a good is bought through its box and stays
// sold until new goods come, which tokens also buy at once. A restart finds the same goods and the tokens spent.
TEST_F(ShopRoad, TheFestivalMarketSellsItsDrawnGoodsForTokensAndNewGoodsComeForTokensLastingARestart) {
  constexpr int kTokens = 1'234;
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("EventToken", kTokens); });
  Launch();
  WaitForHub();
  ASSERT_GE(Player()->CurEventShop->MasterEventShopID, 0) << "the market runs";
  const Ref<EventShopItemInfo> good = Player()->CurEventShop->SellList.First();

  OpenShopAt("Festival");
  driver->WaitFor("ShopItem0/buyEventGood");
  driver->Wait(1);
  driver->Expect("festivalPage/eventTokenCount", "1234");
  Shot("festival");
  Tap("ShopItem0/buyEventGood");
  driver->WaitFor("eventShopBuy/confirmBuy");
  driver->Wait(0.3f);
  Shot("festival-buy");
  // The box's shade only holds the shop back; the box's own close puts it away and leaves the market open, where the
  // back key would close the whole shop.
  TapNode(Scenes::FindNode("eventShopBuy")->Find("dim"));
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("eventShopBuy/confirmBuy")) << "a tap beside the box leaves it";
  // The shop's tabs lie under the shade too: no page turns under the box.
  for (const std::string tab : {"TimeLimitPackageGroup", "Trade"}) {
    try {
      driver->Tap(tab);
      ADD_FAILURE() << tab << " took a touch while the box asked";
    } catch (const DriveError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr("eventShopBuy")) << tab;
    }
  }
  EXPECT_TRUE(driver->IsVisible("eventShopBuy/confirmBuy"));
  Tap("eventShopBuy/close");
  driver->Wait(0.3f);
  EXPECT_FALSE(driver->IsVisible("eventShopBuy/confirmBuy"));
  EXPECT_TRUE(driver->IsVisible("ShopItem0/buyEventGood")) << "the market stays";
  EXPECT_EQ(Player()->EventToken, kTokens) << "nothing bought";
  Tap("ShopItem0/buyEventGood");
  driver->WaitFor("eventShopBuy/confirmBuy");
  Tap("eventShopBuy/confirmBuy");
  driver->WaitUntil([] { return Player()->CurEventShop->SellList.First()->SoldOut; }, "the good sold");
  driver->Wait(0.3f);
  EXPECT_EQ(Player()->EventToken, kTokens - good->CurrencyAmount) << "the price the server drew";
  EXPECT_TRUE(driver->IsVisible("ShopItem0/soldOut/soldOutMark")) << "the sold good's mark is no empty pill";
  Shot("festival-bought");

  // New goods at once: the sold good is for sale again if it is drawn again.
  const int tokens = Player()->EventToken;
  const int price = Player()->CurEventShop->RefreshPriceET;
  Tap("refreshGoods");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Player()->CurEventShop->TotalRefreshCount == 1; }, "the new goods");
  driver->Wait(1);
  EXPECT_EQ(Player()->EventToken, tokens - price);
  EXPECT_FALSE(driver->IsVisible("ShopItem0/soldOut"));
  const List<int> shown = Player()->CurEventShop->SellList.Select([](const auto& item) { return item->ProductValue; });

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->EventToken, tokens - price);
  EXPECT_EQ(Player()->CurEventShop->TotalRefreshCount, 1);
  EXPECT_EQ(Player()->CurEventShop->SellList.Select([](const auto& item) { return item->ProductValue; }), shown);
}

// The diamonds' station: from the top bar it lists the store's products alone, and a buy grants nothing without the
// store. A summon short of diamonds opens it with the way to the shop's time-limited packages; it waits hidden while
// the shop is open over it, and comes back when the shop closes.
TEST_F(ShopRoad, TheDiamondStationSellsThroughTheStoreAloneAndLeadsASummonShortOfDiamondsToThePackages) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Cash", 7); });
  Launch();
  WaitForHub();
  const auto station = [] { return Scenes::Find<CashChargingStation>(Search::WithInactive); };

  Tap("cashPill");
  driver->WaitFor("CashChargingStation/diamonds0/buyDiamonds");
  driver->Wait(0.3f);
  driver->Expect("CashChargingStation/diamonds3/price", "$49.99");
  EXPECT_FALSE(driver->IsVisible("CashChargingStation/goToShop")) << "the top bar's station keeps to diamonds";
  Shot("diamond-station");
  Tap("diamonds3/buyDiamonds");
  driver->WaitFor("PopupBox/ok");
  Tap("PopupBox/ok");
  EXPECT_EQ(Player()->Cash, 7) << "nothing from the store";
  CloseByTheHubsBackButton("CashChargingStation");
  driver->WaitUntil([&] { return !station(); }, "the station closed");

  Tap("summon");
  driver->WaitFor("GachaMenu/equipSummon/button");
  driver->Wait(1);
  Tap("equipSummon/button");
  driver->WaitFor("GachaDetailMenu/multi");
  driver->Wait(0.5f);
  Tap("multi");
  driver->WaitFor("YesNoPopupBox/yes");
  Shot("summon-short");
  Tap("YesNoPopupBox/yes");
  driver->WaitFor("CashChargingStation/goToShop");
  driver->Wait(0.3f);
  Shot("diamond-station-from-summon");
  Tap("goToShop");
  driver->WaitFor("ShopMenu/limitedPage");
  driver->WaitUntil([&] { return station() && !station()->IsActive(); }, "the station hidden below the shop");
  EXPECT_TRUE(driver->IsVisible("ShopMenu/limitedPage")) << "the time-limited packages";
  driver->Wait(0.5f);
  Shot("packages-from-station");
  Tap("backBtn");
  driver->WaitUntil([&] { return station() && station()->IsActive(); }, "the station again");
  CloseByTheHubsBackButton("CashChargingStation");
  driver->WaitUntil([&] { return !station(); }, "the station closed");
  EXPECT_EQ(Player()->Cash, 7);
}

// Stamina comes for a watched ad as often as the server's day allows: the last of the day's three leaves the button
// marked used up with the time to the next day, and the next day's start offers all three again. On a weekend the
// merchant unpacks new goods for watched ads, twice a visit, and then for diamonds again.
TEST_F(ShopRoad, WatchedAdsRechargeStaminaWithinTheServersDayAndUnpackTheMerchantsGoodsAtTheWeekend) {
  serverClock = "2027-01-09T10:00:00Z";  // a Saturday
  StartServer();
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Stamina", 0);
    profile.Set("StaminaRechargeByAdCount", 2);
  });
  SeedNotes([](Dict& notes) { notes.Set("StaminaAdDay", "2027-01-09T00:00:00.0000000Z"); });
  Launch();
  WaitForHub();
  const ConstValue& rules = *MasterTable::Const();
  const auto openTheStaminaStation = [this] {
    Tap("homeBtn");
    driver->Wait(1);
    OpenTheStaminaStation();
  };

  openTheStaminaStation();
  driver->Expect("staminaAdChargeBtn/count", "1 / 3");
  EXPECT_FALSE(driver->IsVisible("staminaAdChargeBtn/runoutAdRechargeRoot"));
  Shot("stamina-ad");
  const int stamina = Player()->CurStamina();
  Tap("staminaAdChargeBtn/adCharge");
  TakeRewards();
  EXPECT_EQ(Player()->CurStamina(), stamina + rules.StaminaRechargeAd);
  EXPECT_EQ(Player()->StaminaRechargeByAdCount, 3);
  driver->WaitFor("staminaAdChargeBtn/runoutAdRechargeRoot");
  driver->Wait(1.2f);
  const std::string untilTomorrow = Scenes::Find<ChargingStationPopup>()->staminaAdChargeBtn->timer->GetText();
  EXPECT_NE(untilTomorrow.find(':'), std::string::npos) << untilTomorrow;
  Shot("stamina-ad-used-up");
  CloseByTheHubsBackButton("ChargingStationPopup");
  driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(); }, "the station closed");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");

  // The next day: the count starts afresh at the game's start, and the weekend's merchant unpacks for ads.
  Quit();
  serverClock = "2027-01-10T10:00:00Z";
  StartServer();
  Launch();
  WaitForHub();
  TakeTheDaysGift();
  EXPECT_EQ(Player()->StaminaRechargeByAdCount, 0);
  openTheStaminaStation();
  driver->Expect("staminaAdChargeBtn/count", "3 / 3");
  EXPECT_FALSE(driver->IsVisible("staminaAdChargeBtn/runoutAdRechargeRoot"));
  CloseByTheHubsBackButton("ChargingStationPopup");
  driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(); }, "the station closed");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");

  Tap("mapBtn");
  driver->Wait(2);
  DragToTheShore();
  Tap("Merchant/col");
  driver->WaitFor("PackManShop/freeRefresh");
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("PackManShop/refresh")) << "the free unpacking takes the paid one's place";
  driver->Expect("PackManShop/weekendTitle", "The merchant unpacks for free at the weekend");
  driver->Expect("PackManShop/weekendTime", ":");  // what is left of the weekend
  Shot("merchant-weekend");
  const int cash = Player()->Cash;
  for (int unpacked = 1; unpacked <= 2; ++unpacked) {
    Tap("PackManShop/freeRefresh");
    Tap("YesNoPopupBox/yes");
    driver->WaitUntil([&] { return Player()->PackManShop->FreeRefreshCount == unpacked; }, "the new goods");
  }
  driver->WaitFor("PackManShop/refresh");
  EXPECT_FALSE(driver->IsVisible("PackManShop/freeRefresh")) << "the weekend's two are used";
  EXPECT_EQ(Player()->Cash, cash) << "the ads paid for them";
  EXPECT_EQ(Player()->PackManShop->RefreshCount, 0);
  driver->Wait(1);  // the new goods drop in
  Shot("merchant-weekend-used");
}

// A player with two memberships running recharges stamina without an ad, and takes the rest of the day's recharges at
// once, as the button shows.
TEST_F(ShopRoad, ADoubleMemberRechargesTheRestOfTheDaysStaminaAdsAtOnceWithoutAnAd) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    const std::string end = DateTime::UtcNow().AddDays(30).ToString("yyyy-MM-ddTHH:mm:ss.fffffffZ");
    profile.Set("DiamondMemberDate", end);
    profile.Set("GoldMemberDate", end);
    profile.Set("Stamina", 0);
  });
  Launch();
  WaitForHub();
  const ConstValue& rules = *MasterTable::Const();
  const int all = rules.StaminaRechargeAd * static_cast<int>(rules.StaminaRechargeByAdMaxCount);
  OpenTheStaminaStation();
  driver->Expect("staminaAdChargeBtn/value", Format("{0}", all));
  EXPECT_FALSE(driver->IsVisible("staminaAdChargeBtn/count"));
  Shot("stamina-ad-member");
  const int stamina = Player()->CurStamina();
  Tap("staminaAdChargeBtn/adCharge");
  TakeRewards();
  EXPECT_EQ(Player()->CurStamina(), stamina + all);
  driver->WaitFor("staminaAdChargeBtn/runoutAdRechargeRoot");
  // Used up and full: the press through the used-up mark still says the stamina is full.
  ASSERT_GE(Player()->CurStamina(), Player()->CurMaxStamina());
  Tap("staminaAdChargeBtn/adCharge");
  driver->WaitFor(Format("\"{0}\"", ClientUtil::GetLocalStr("STAMINA_FULL")));
}

// A stamina product the player cannot pay asks over the station, in its "Top" sorting layer above it, whether to buy
// diamonds; the diamonds' station that the yes opens stands there too, drawn over the stamina station.
TEST_F(ShopRoad, AStationsPriceShortOfDiamondsAsksOverItAndOpensTheDiamondsStationAboveIt) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Cash", 10); });
  Launch();
  WaitForHub();
  OpenTheStaminaStation();
  const Handle<ChargingStationPopup> stamina = Scenes::Find<ChargingStationPopup>();
  ASSERT_TRUE(stamina);
  const int stationOrder = stamina->maxSortOrder;
  const int stationDepth = stamina->maxDepth;

  Tap("product2/charge");
  driver->WaitFor("YesNoPopupBox/yes");
  const Handle<YesNoPopupBox> question = Scenes::Find<YesNoPopupBox>();
  ASSERT_TRUE(question);
  for (const Handle<Panel>& panel : question->GetPanels()) {
    EXPECT_EQ(panel->sortingLayer, "Top") << "the question in the layer the station asked for";
  }
  EXPECT_GE(question->minSortOrder, stationOrder + 10);

  Tap("YesNoPopupBox/yes");
  driver->WaitFor("CashChargingStation/diamonds0/buyDiamonds");
  const Handle<CashChargingStation> diamonds = Scenes::Find<CashChargingStation>();
  ASSERT_TRUE(diamonds);
  for (const Handle<Panel>& panel : diamonds->GetPanels()) EXPECT_EQ(panel->sortingLayer, "Top");
  EXPECT_GE(diamonds->minSortOrder, stationOrder + 10);
  EXPECT_GE(diamonds->minDepth, stationDepth + 10) << "above the stamina station's depth";
  EXPECT_EQ(diamonds->GetNode()->Layer(), stamina->GetNode()->Layer());
  CloseByTheHubsBackButton("CashChargingStation");
  driver->WaitUntil([] { return !Scenes::Find<CashChargingStation>(); }, "the diamonds' station closed");
  EXPECT_TRUE(driver->IsVisible("ChargingStationPopup/product2/charge")) << "the stamina station again";
  EXPECT_EQ(Player()->Cash, 10);
}

// A player short of gems or of an equipment scroll is offered its station, where its cheapest product is bought at the
// master data's price and paid by the server.
TEST_F(ShopRoad, AShortageOfGemsOrScrollsOpensTheirStationWhichSellsThem) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Cash", kCash); });
  Launch();
  WaitForHub();
  for (const std::string kind :
       {"FireGem", "WaterGem", "EarthGem", "SuperGem", "EquipEnchantScroll0", "EquipEnchantScroll1",
        "EquipEnchantScroll2", "EquipEnchantScroll3", "EquipEnchantScroll4", "EquipEnchantScroll5"}) {
    SCOPED_TRACE(kind);
    List<Ref<MasterChargeProduct>> products = MasterTable::Instance().MasterChargeProduct.Where(
        [&](const Ref<MasterChargeProduct>& product) { return product->ProductType == kind; });
    ASSERT_FALSE(products.Empty());
    products.SortBy([](const Ref<MasterChargeProduct>& product) { return product->CurrencyValue; });
    const MasterChargeProduct& cheapest = *products.First();
    const int held = Player()->GetCurrency(kind);
    const int cash = Player()->Cash;

    EXPECT_FALSE(Player()->OnUsing(kind, held + 1, {}));
    Tap("YesNoPopupBox/yes");
    driver->WaitFor("ChargingStationPopup/product0/charge");
    driver->Wait(0.5f);
    if (kind == "FireGem" || kind == "EquipEnchantScroll4") Shot("station-" + kind);
    Tap("product0/charge");
    Tap("ReqBuyItemPopup/buyCount");
    Tap("YesNoPopupBox/yes");
    TakeRewards();
    EXPECT_EQ(Player()->GetCurrency(kind), held + cheapest.ProductValue);
    EXPECT_EQ(Player()->Cash, cash - cheapest.CurrencyValue);
    CloseByTheHubsBackButton("ChargingStationPopup");
    driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(Search::WithInactive); }, "the station closed");
  }
}
