#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "battle/view/results/reward_popup.h"
#include "data/master/const_value.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/shop_banner.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/meta/social/social_menu.h"
#include "features/shop/banners.h"
#include "features/shop/cash_charge.h"
#include "features/shop/charging_station.h"
#include "features/shop/first_purchase.h"
#include "features/shop/level_up_pack.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/random_box.h"
#include "features/shop/shop_box.h"
#include "features/shop/shop_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/boxes/popup_boxes.h"

namespace {

// The shipped shop: the daily gift (free, once a day), stamina for 3,000 gold (twice), 8,000 gold for 25 diamonds
// (three times) and a mystery box for 4,000 gold (twice); the weekly store pack; stamina refills for diamonds; the
// merchant's goods.
constexpr int kGold = 123'456'789;
constexpr int kCash = 2'345;
constexpr int kMileage = 75;

class ShopRoad : public ModeRoad {
 protected:
  void Shot(const std::string& name) override { ModeRoad::Shot("shop-" + name); }

  static std::string ToastText() {
    const Handle<NotiPopupView> toast = MainMenu::Instance->toast;
    return toast && toast->IsActive() && toast->label ? toast->label->GetText() : std::string();
  }

  // Takes what a purchase shows: the reward pop-up's items, or a hero turned over and kept (the merchant may sell one).
  // A purchase that friends may share in shows its own result, whose close offers to tell them while the switch is on.
  void TakeRewards() {
    driver->WaitUntil([] { return Scenes::Find<RewardPopUp>() || Scenes::Find<PurchaseCompletePopup>(); },
                      "the rewards");
    if (!Scenes::Find<PurchaseCompletePopup>()) return ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
    driver->WaitFor("PurchaseCompletePopup/ok");
    Tap("PurchaseCompletePopup/ok");
    if (!PurchaseCompletePopup::Brags()) return;
    driver->WaitFor("PurchaseBragPopup/no");
    Tap("PurchaseBragPopup/no");
    Tap("YesNoPopupBox/yes");
    driver->WaitUntil([] { return !Scenes::Find<PurchaseBragPopup>(); }, "the offer closed");
  }

  // A good priced in game currency is asked about first; a free one is taken at the tap.
  void Buy(const std::string& box) {
    Tap(box + "/buy");
    driver->WaitUntil([] { return Scenes::Find<ShopBuyPopup>() || Scenes::Find<RewardPopUp>(); }, "the question");
    if (Scenes::Find<ShopBuyPopup>()) {
      driver->WaitFor("ShopBuyPopup/yes");
      Tap("ShopBuyPopup/yes");
    }
    TakeRewards();
  }

  // A store product of the shop is asked about with its store price, and the store says that it cannot be reached.
  void AskTheStore(const std::string& shot = {}) {
    driver->WaitFor("IapPopup/yes");
    driver->Wait(0.3f);
    if (!shot.empty()) Shot(shot);
    Tap("IapPopup/yes");
    driver->WaitFor("PopupBox/ok");
    Tap("PopupBox/ok");
  }
};

TEST_F(
    ShopRoad,
    OffersAreBoughtAtTheServersPricesLimitsHoldStaminaIsChargedAndTheMerchantSellsAfterARefreshAllOfItLastingARestart) {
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

  // Out of stamina at the lab's start: the lab sends the player to the stamina station.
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
  Tap("StaminaChargingStation/close");
  Tap("MastersLab/back");
  driver->Wait(1);
  Tap("homeBtn");
  driver->Wait(1);

  // The daily page opens first; its gift is free once a day.
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyGift/buy");
  driver->Wait(0.5f);
  Shot("daily");
  Buy("dailyGift");
  driver->WaitUntil([] { return Player()->DailyShopHistory.Count() == 1; }, "the gift noted");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("dailyGift/soldoutBlocker")) << "claimed for today, under its cover";
  Shot("claimed");

  // Gold and diamonds pay the master data's prices.
  Buy("dailyStamina");
  EXPECT_EQ(Player()->Gold, kGold - 3000);
  const int cash = Player()->Cash;
  Buy("dailyGold");
  EXPECT_EQ(Player()->Cash, cash - 25);
  EXPECT_EQ(Player()->Gold, kGold - 3000 + 8000);

  // The mystery box, further down the page, shows what it may hold, and opens on the server into one of those.
  driver->Drag("dailyGold", "dailyGift");
  driver->Wait(0.5f);
  Tap("dailyMystery/boxInfo");
  driver->WaitFor("RandomBoxInfoPopup/box");
  driver->Wait(0.3f);
  Shot("mystery-box");
  Tap("RandomBoxInfoPopup/close");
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
  const int boxCash = Player()->Cash - cashBefore;
  int opened = 0;
  for (int i = 0; i < contents.Count(); ++i) {
    const int paid = contents[i]->Reward->RewardType == "Gold" ? 4000 : 0;
    if (after[i] - before[i] == contents[i]->Reward->RewardValue - paid) ++opened;
  }
  EXPECT_EQ(opened, 1) << "the box held one of its contents, and the gold paid for it is gone";

  // Two more bought elsewhere meanwhile: the server refuses the fourth, and the screen says why.
  SeedPlayer([](Dict& profile) {
    List<Value> history = profile["DailyShopHistory"].AsList();
    const Value bought = history.Find([](const Value& entry) { return entry["ShopItemID"] == Value(2); });
    history.Add(bought);
    history.Add(bought);
    profile.Set("DailyShopHistory", history);
  });
  Tap("dailyGold/buy");
  driver->WaitFor("ShopBuyPopup/yes");
  driver->Wait(0.3f);
  driver->Expect("ShopBuyPopup/price", "25 Diamonds");
  Shot("asked");
  Tap("ShopBuyPopup/yes");
  driver->WaitUntil([] { return !ToastText().empty(); }, "the refusal");
  EXPECT_EQ(ToastText(), "Sold out. Come back when the shop restocks.");
  EXPECT_EQ(Player()->Cash, cash - 25 + boxCash) << "nothing charged";
  Shot("refused");

  // A store product shows its store price and says that the store cannot be reached.
  Tap("Weekly");
  driver->WaitFor("weeklyPack/buy");
  driver->Wait(0.3f);
  driver->Expect("weeklyPack/price", "$4.99");
  Shot("weekly");
  Tap("weeklyPack/buy");
  driver->WaitFor("IapPopup/yes");
  driver->Wait(0.3f);
  driver->Expect("IapPopup/price", "$4.99");
  Shot("store-question");
  Tap("IapPopup/yes");
  driver->WaitFor("PopupBox/ok");
  Shot("store-unavailable");
  Tap("PopupBox/ok");
  EXPECT_EQ(Player()->Cash, cash - 25 + boxCash);

  // Gold at the charging station, two pouches at once.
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
  EXPECT_EQ(Player()->Cash, cash - 25 + boxCash - 2 * 20);
  Tap("ChargingStationPopup/close");

  // Diamonds are sold by the store alone, with their bonuses shown.
  Tap("CashCharge");
  driver->WaitFor("diamonds0/buyDiamonds");
  driver->Wait(0.3f);
  driver->Expect("diamonds1/price", "$4.99");
  Shot("diamonds");
  Tap("diamonds3/buyDiamonds");
  AskTheStore("diamonds-question");
  // The withdrawal of a store purchase, in full: the only policy of a player of no particular country.
  EXPECT_FALSE(driver->IsVisible("ShopMenu/policyJP1"));
  Tap("ShopMenu/policy");
  driver->WaitFor("PopupBox/ok");
  driver->Wait(0.3f);
  Shot("policy");
  Tap("PopupBox/ok");

  // Summon stars buy by the piece: two prism gem bundles.
  Tap("Mileage");
  driver->WaitFor("mileageItem0/buyMileage");
  driver->Wait(0.3f);
  Shot("mileage");
  const int superGems = Player()->GetCurrency("SuperGem");
  Tap("mileageItem0/buyMileage");
  driver->WaitFor("ReqBuyItemPopup/plus");
  Tap("plus");
  Tap("buyCount");
  TakeRewards();
  EXPECT_EQ(Player()->Mileage, kMileage - 2 * 30);
  EXPECT_EQ(Player()->GetCurrency("SuperGem"), superGems + 2 * 3);
  Tap("ShopMenu/back");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");
  Tap("mapBtn");
  driver->Wait(2);

  // The merchant has come; what it sells, it sells once.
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
  const int pick = offer.FindIndex([](const auto& item) { return item->ProductType != "Stamina"; });
  ASSERT_GE(pick, 0);
  const Ref<PackManShopItemInfo> good = offer[pick];
  const int64_t held = Player()->GetCurrency(good->CurrencyType);
  Tap(Format("buyGood#{0}", pick + 1));
  Tap("YesNoPopupBox/yes");
  TakeRewards();
  EXPECT_EQ(Player()->GetCurrency(good->CurrencyType), held - good->CurrencyAmount) << "the price the server drew";
  EXPECT_TRUE(driver->IsVisible("PackManShop/soldOut"));
  Shot("merchant-bought");
  const int appearance = Player()->PackManShop->AppearCount;

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->DailyShopHistory.Count(), 6);
  EXPECT_EQ(Player()->Mileage, kMileage - 2 * 30);
  EXPECT_EQ(Player()->Cash, cash - 25 + boxCash - 2 * 20 - MasterTable::Const()->PackmanRefreshPrice -
                                (good->CurrencyType == "Cash" ? good->CurrencyAmount : 0));
  EXPECT_TRUE(Player()->PackManShop->SellList[pick]->SoldOut);
  EXPECT_EQ(Player()->PackManShop->AppearCount, appearance) << "the same visit";
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyStamina/buy");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("dailyGift/soldoutBlocker")) << "still claimed today";
  EXPECT_TRUE(driver->IsVisible("dailyGold/soldoutBlocker")) << "sold out for today";
  EXPECT_FALSE(driver->IsVisible("dailyStamina/soldoutBlocker"));
  Shot("after-restart");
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

  Tap("shop");
  driver->WaitFor("ShopMenu/Content");
  Tap("Content");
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
  Tap("ChargingStationPopup/close");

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
  Tap("ChargingStationPopup/close");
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

  Tap("shop");
  driver->WaitFor("ShopMenu/Festival");
  Tap("Festival");
  driver->WaitFor("ShopItem0/buyEventGood");
  driver->Wait(1);
  driver->Expect("festivalPage/eventTokenCount", "1,234");
  Shot("festival");
  Tap("ShopItem0/buyEventGood");
  driver->WaitFor("eventShopBuy/confirmBuy");
  driver->Wait(0.3f);
  Shot("festival-buy");
  Tap("eventShopBuy/confirmBuy");
  driver->WaitUntil([] { return Player()->CurEventShop->SellList.First()->SoldOut; }, "the good sold");
  driver->Wait(0.3f);
  EXPECT_EQ(Player()->EventToken, kTokens - good->CurrencyAmount) << "the price the server drew";
  EXPECT_TRUE(driver->IsVisible("ShopItem0/soldOut"));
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

// The memberships are offered from the profile with the store's prices; buying one says that the store cannot be
// reached, and grants nothing.
TEST_F(ShopRoad, TheMembershipOfferShowsStorePricesAndABuyGrantsNothingWithoutTheStore) {
  FirstStart();
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;

  // The shop's page of memberships, beside the diamonds: the boxes and the packages, asked about before the store.
  Tap("shop");
  driver->WaitFor("ShopMenu/CashCharge");
  Tap("CashCharge");
  Tap("storePage/Membership");
  driver->WaitFor("membershipPage/tripleMemberPack/buyPack");
  driver->Wait(0.5f);
  driver->Expect("membershipPage/summonMembership/price", "$9.99");
  driver->Expect("membershipPage/tripleMemberOriPrice", "$19.97");
  Shot("membership-page");
  Tap("membershipPage/tripleMemberPack/buyPack");
  AskTheStore("membership-page-question");
  EXPECT_EQ(Player()->Cash, cash);
  EXPECT_EQ(Player()->GetMembershipCount(), 0);
  Tap("ShopMenu/back");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");

  // The offer of memberships from the profile.
  Tap("profile");
  driver->Wait(0.5f);
  Tap("members");
  driver->WaitFor("DoubleMemberSuggest/diaMembership/buyMembership");
  driver->Wait(0.5f);
  driver->Expect("diaMembership/price", "$9.99");
  driver->Expect("goldMembership/title", "Gold membership(30 days)");
  EXPECT_FALSE(driver->IsVisible("diaMembership/Activated")) << "none runs";
  Shot("memberships");
  Tap("diaMembership/buyMembership");
  driver->WaitFor("PopupBox/ok");
  Shot("memberships-unavailable");
  Tap("PopupBox/ok");
  EXPECT_EQ(Player()->Cash, cash);
  EXPECT_EQ(Player()->GetMembershipCount(), 0);
  driver->Expect("tripleMemberPack/price", "$14.99");
  driver->Expect("tripleMemberOriPrice", "$19.97");
  EXPECT_FALSE(driver->IsVisible("maxMemberPack")) << "the triple package first";
  Tap("tripleMemberPack/buyPack");
  driver->WaitFor("PopupBox/ok");
  Tap("PopupBox/ok");
  EXPECT_TRUE(Player()->OneTimeShopHistory.Empty());
}

// The level-up pack is sold by the store alone: its buy says so and grants nothing. Once bought (a verified receipt,
// seeded), the rows that the player's level has reached are taken one by one or all at once, and the next restart
// finds them taken.
TEST_F(ShopRoad, ALevelUpPacksRowsAreTakenByItsBuyerAsTheLevelReachesThem) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Level", 12); });
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;
  Tap("shop");
  driver->WaitFor("ShopMenu/Growth");
  Tap("Growth");
  driver->WaitFor("buyLevelUpPack");
  driver->Wait(0.5f);
  driver->Expect("levelUpPage/title", "Rising captain's pack");
  driver->Expect("levelUpPage/totalCash", "1,550 diamonds in all");
  Shot("level-up-pack");
  Tap("buyLevelUpPack");
  AskTheStore();
  EXPECT_EQ(Player()->Cash, cash);
  EXPECT_TRUE(Player()->LevelUpPackShopHistory.Empty());
  Tap("Chapter");  // the packs of cleared chapters
  driver->WaitFor("buyChapterPack");
  driver->Expect("chapterPage/title", "Frontier pack");
  Shot("chapter-pack");

  Quit();
  SeedPlayer([](Dict& profile) { profile.Set("LevelUpPackShopHistory", List<Value>{Value(0)}); });
  Launch();
  WaitForHub();
  Tap("shop");
  driver->WaitFor("ShopMenu/Growth");
  Tap("Growth");
  driver->WaitFor("takeAllLevelUp");
  driver->Wait(0.5f);
  Shot("level-up-pack-bought");
  EXPECT_FALSE(driver->IsVisible("buyLevelUpPack"));
  Tap("takeLevelUpReward");  // the first row: the pack's diamonds at once
  TakeRewards();
  EXPECT_EQ(Player()->Cash, cash + 300);
  Tap("takeAllLevelUp");  // levels 5 and 10
  TakeRewards();
  EXPECT_EQ(Player()->Cash, cash + 550);
  driver->WaitUntil([&] { return !driver->IsVisible("takeAllLevelUp"); }, "nothing more to take");
  Shot("level-up-pack-taken");

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->LevelUpPackRewardRecord, (List<int>{0, 1, 2}));
}

// A pack that is no longer sold, bought before: the hub offers its rows, and its buyer takes those that the level has
// reached.
TEST_F(ShopRoad, AnEarlierPacksBuyerTakesItsReachedRowsFromTheHubsOffer) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Level", 12);
    profile.Set("LevelUpPackStep", 7);
    profile.Set("LevelUpPackShopHistory", List<Value>{Value(3)});
  });
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;
  Tap("levelupPackHeader");
  driver->WaitFor("LevelUpPackagePopup/kappa0/takeOldPackReward");
  driver->Wait(0.5f);
  driver->Expect("LevelUpPackagePopup/title", "Founders' pack");
  driver->Expect("LevelUpPackagePopup/valueText", "x2.5");
  EXPECT_TRUE(driver->IsVisible("kappa1/takeOldPackReward"));
  EXPECT_FALSE(driver->IsVisible("kappa2/takeOldPackReward")) << "level 20 is not reached";
  Shot("old-pack");
  Tap("kappa1/takeOldPackReward");
  TakeRewards();
  EXPECT_EQ(Player()->Cash, cash + 100);
  driver->WaitUntil([&] { return driver->IsVisible("kappa1/takenBtn"); }, "the row taken");
  Shot("old-pack-taken");
}

// The growth packs as passes, from the hub's pass menu: every player takes the free rewards of the steps that their
// level has reached; the pack's own rewards stay locked without a purchase.
TEST_F(ShopRoad, TheGrowthPassesGiveEveryPlayerTheFreeRewardsOfTheReachedSteps) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Level", 12); });
  Launch();
  WaitForHub();
  const int gold = Player()->Gold;
  const int stamina = Player()->CurStamina();
  Tap("passMenuBtn");
  driver->WaitFor("levelUpPassRow");
  Tap("levelUpPassRow");
  driver->WaitFor("LevelUpPackageListPopup/takeFreeStep");
  driver->Wait(0.5f);
  driver->Expect("LevelUpPackageListPopup/title", "Rising captain's pack");
  Shot("growth-passes");
  Tap("lockedPaidStep");
  driver->WaitUntil([] { return !ToastText().empty(); }, "the locked reward's toast");
  EXPECT_EQ(ToastText(), "Buy the pack to take this reward.");
  Tap("takeAllSteps");  // levels 5 and 10: 5,000 gold and 30 stamina
  TakeRewards();
  EXPECT_EQ(Player()->Gold, gold + 5000);
  EXPECT_EQ(Player()->CurStamina(), stamina + 30);
  driver->WaitUntil([&] { return !driver->IsVisible("takeAllSteps"); }, "nothing more to take");
  EXPECT_FALSE(driver->IsVisible("takeFreeStep"));
  EXPECT_EQ(Player()->LevelUpPackFreeRewardRecord, (List<int>{1, 2}));
  EXPECT_TRUE(Player()->LevelUpPackRewardRecord.Empty()) << "the pack is not bought";
  Shot("growth-passes-taken");

  // Each kind of pack dresses the screen's title in its own colour, from the master data.
  const auto titleColor = [] { return Scenes::Find<LevelUpPackageListPopup>()->title->GetColor(); };
  EXPECT_EQ(titleColor(), *Color::TryParse("#fff3d0"));
  Tap("chapterPacks");
  driver->Wait(0.3f);
  EXPECT_EQ(titleColor(), *Color::TryParse("#ffc46b"));
  Shot("growth-passes-chapters");
}

// The first store purchase's reward, once a verified purchase (seeded) has earned it: claimed from the hub's button,
// once, and the button goes.
TEST_F(ShopRoad, TheFirstPurchasesRewardIsClaimedOnceFromTheHub) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("FirstPurchaseRewardState", 1); });
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;
  Tap("firstPurchaseRewardBtn");
  driver->WaitFor("FirstPurchaseEventPopup/takeFirstPurchase");
  driver->Wait(0.5f);
  EXPECT_FALSE(driver->IsVisible("FirstPurchaseEventPopup/closeFirstPurchase"));
  Shot("first-purchase");
  Tap("takeFirstPurchase");
  TakeRewards();
  driver->WaitUntil([] { return !Scenes::Find<FirstPurchaseEventPopup>(); }, "the offer to close");
  EXPECT_EQ(Player()->FirstPurchaseRewardState, 2);
  EXPECT_EQ(Player()->Cash, cash + 500);
  driver->WaitUntil([&] { return !driver->IsVisible("firstPurchaseRewardBtn"); }, "the hub's button to go");
}

// A claim whose answer was lost is refused when it is sent again: the player reads why, and is paid nothing twice.
TEST_F(ShopRoad, TheFirstPurchasesRewardClaimedAgainAfterALostAnswerIsRefusedInWords) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("FirstPurchaseRewardState", 1); });
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;
  Tap("firstPurchaseRewardBtn");
  driver->WaitFor("FirstPurchaseEventPopup/takeFirstPurchase");
  SeedPlayer([](Dict& profile) { profile.Set("FirstPurchaseRewardState", 2); });  // the first claim's, unanswered
  Tap("takeFirstPurchase");
  driver->WaitUntil([] { return !ToastText().empty(); }, "the refusal");
  EXPECT_EQ(ToastText(), "This reward has been taken already.");
  EXPECT_FALSE(Scenes::Find<FirstPurchaseEventPopup>()->reqRewardBtn->IsInteractable());
  EXPECT_EQ(Player()->Cash, cash);
}

// A new player finds the welcome gifts at the hub: today's is taken once, the hub's mark goes out, and a restart
// finds it taken.
TEST_F(ShopRoad, ANewPlayersWelcomeGiftIsTakenOnceADayFromTheHub) {
  FirstStart();
  Launch();
  WaitForHub();
  ASSERT_EQ(Player()->NewUserPresentDay, 1);
  const int gold = Player()->Gold;
  driver->WaitFor("newUserPresentBtn");
  EXPECT_TRUE(MainMenu::Instance->newUserPresentNoti->IsActive());
  Tap("newUserPresentBtn");
  driver->WaitFor("takeWelcomeGift");
  driver->Wait(0.5f);
  Shot("welcome-gifts");
  Tap("takeWelcomeGift");
  TakeRewards();
  EXPECT_EQ(Player()->Gold, gold + 10000);
  driver->Wait(0.3f);
  EXPECT_FALSE(Scenes::Find<NewUserPresentPopup>()->takeBtn->IsInteractable()) << "taken for today";
  Shot("welcome-gift-taken");
  Tap("NewUserPresentPopup/close");
  driver->WaitUntil([] { return !MainMenu::Instance->newUserPresentNoti->IsActive(); }, "the hub's mark to go out");

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->Gold, gold + 10000);
  EXPECT_FALSE(Player()->CheckNewUserPresent());
}

}  // namespace

// The limited offers run with their sets, which open with the game for the month. The step-up set's steps are taken in
// their order, the free one first and the store's last, which grants nothing; the winter market's gift is free once
// and its bundle is sold for gold within its limit. A restart finds the steps and the purchases.
TEST_F(ShopRoad, TheLimitedOffersSellTheStepUpSetInOrderAndTheWinterMarketWhileTheirSetsRunLastingARestart) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Gold", kGold);
    profile.Set("Cash", kCash);
    profile.Set("Nickname", "Wenceslas Ottoline Marchbanks#0815");
    profile.Set("NationCode", "JP");
  });
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->ActivatedEventSetID.Select([](const auto& set) { return set->SetID; }), (List<int>{7, 8}));
  EXPECT_TRUE(MainMenu::Instance->shopNoti->IsActive()) << "a free step and a free gift wait";

  // The hub's banner of the step-up set leads to it.
  driver->WaitFor("bannerRow");
  const Handle<BannerViewer> banners = MainMenu::Instance->banner;
  EXPECT_EQ(banners->bannerItems.Count(), 3) << "the step-up set's, the winter market's and the winter looks'";
  EXPECT_EQ(banners->toggle.Count([](const Handle<Sprite>& dot) { return dot->IsActive(); }), 3);
  Shot("banners");
  Tap("bannerRow");
  driver->WaitFor("step0/buy");
  driver->Wait(0.5f);
  EXPECT_TRUE(driver->IsVisible("step1/reqBlocker")) << "the second step waits for the first";
  Shot("step-up");
  Buy("step0");
  driver->WaitUntil([] { return Player()->TimeLimitShopHistory.Contains(0); }, "the free step noted");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("step0/soldoutBlocker"));
  EXPECT_FALSE(driver->IsVisible("step1/reqBlocker")) << "the next step opens";
  // A paid step shows what it brought and offers to tell the friends, who may each take a gift from the news.
  Tap("step1/buy");
  driver->WaitFor("ShopBuyPopup/yes");
  Tap("ShopBuyPopup/yes");
  driver->WaitFor("PurchaseCompletePopup/ok");
  driver->Wait(0.4f);
  EXPECT_TRUE(driver->IsVisible("PurchaseCompletePopup/check")) << "purchases are told until the player says no";
  EXPECT_EQ(Scenes::Find<PurchaseCompletePopup>()->grid->GetNode()->Children().Count(
                [](const Handle<Node>& child) { return child->IsActive(); }),
            2)
      << "the step's diamonds-bought gems and gold";
  Shot("purchase-complete");
  Tap("PurchaseCompletePopup/ok");
  driver->WaitFor("PurchaseBragPopup/brag");
  driver->Wait(0.4f);
  Shot("purchase-brag");
  Tap("PurchaseBragPopup/brag");
  driver->WaitUntil([] { return !Scenes::Find<PurchaseBragPopup>(); }, "the telling");
  EXPECT_EQ(ToastText(), "Your friends have been told.");
  const List<Dict> posts =
      Stored("SELECT param FROM social_posts WHERE author_id = ? AND type = 'Gift'", Player()->objectId);
  ASSERT_EQ(posts.Count(), 1);
  EXPECT_EQ(ParseJson(posts[0].GetOr("param").ToString())["ID"], "1") << "the step's own row";
  EXPECT_EQ(Player()->Cash, kCash - 100);
  // The next purchase turns the switch off: no offer follows it, nor any later one.
  Tap("step2/buy");
  driver->WaitFor("ShopBuyPopup/yes");
  Tap("ShopBuyPopup/yes");
  driver->WaitFor("PurchaseCompletePopup/toggleBrag");
  Tap("PurchaseCompletePopup/toggleBrag");
  EXPECT_FALSE(driver->IsVisible("PurchaseCompletePopup/check"));
  Tap("PurchaseCompletePopup/ok");
  driver->WaitUntil([] { return !Scenes::Find<PurchaseCompletePopup>(); }, "the result closed");
  driver->Wait(0.5f);
  EXPECT_FALSE(Scenes::Find<PurchaseBragPopup>()) << "told of no more";
  EXPECT_EQ(Player()->Cash, kCash - 400);
  Shot("step-up-climbed");
  Tap("step3/buy");
  AskTheStore();
  EXPECT_EQ(Player()->Cash, kCash - 400) << "nothing from the store";
  EXPECT_EQ(Player()->TimeLimitShopHistory, (List<int>{0, 1, 2}));

  Tap("\"Winter market\"");
  driver->WaitFor("limited4/buy");
  driver->Wait(0.5f);
  EXPECT_TRUE(driver->IsVisible("limitedCombo6/buy")) << "the frost chests stand in one stack";
  Shot("winter-market");
  Buy("limited4");
  driver->WaitUntil([] { return Player()->TimeLimitShopHistory.Contains(4); }, "the gift noted");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("limited4/soldoutBlocker")) << "a gift is taken once";
  Buy("limited5");
  EXPECT_EQ(Player()->Gold, kGold + 20000 + 60000 - 30000) << "the steps' gold, less the bundle's price";
  driver->Expect("limited5/limitCountLabel", "2/3");
  Shot("winter-market-bought");

  // The travel goods stand three to a line; the lantern waits under its cover until the satchel is bought.
  Tap("\"Travel\"");
  driver->WaitFor("limited10/buy");
  driver->Wait(0.5f);
  EXPECT_TRUE(driver->IsVisible("limited12/reqBlocker"));
  Shot("travel-goods");
  const int goldBefore = Player()->Gold;
  Buy("limited10");
  EXPECT_EQ(Player()->Gold, goldBefore - 5000);
  driver->WaitUntil([] { return Player()->TimeLimitShopHistory.Contains(10); }, "the satchel noted");
  driver->Wait(0.3f);
  EXPECT_FALSE(driver->IsVisible("limited12/reqBlocker")) << "the lantern's turn";
  driver->Expect("limited10/limitCountLabel", "2/3");

  // The season's featured chest has a tab of its own, with its picture, its contents on two lines and the store's
  // price; the store cannot be reached, and nothing comes.
  Tap("\"Ember chest\"");
  driver->WaitFor("featuredBox/buyFeatured");
  driver->Wait(0.5f);
  driver->Expect("featuredBox/price", "$11.99");
  driver->Expect("featuredBox/limitLabel", "2/2");
  EXPECT_TRUE(driver->IsVisible("featuredBox/img"));
  EXPECT_TRUE(driver->IsVisible("seasonBadge")) << "the season's mark on the chest's corner";
  Shot("featured-chest");
  const int cashBefore = Player()->Cash;
  Tap("featuredBox/buyFeatured");
  AskTheStore();
  EXPECT_EQ(Player()->Cash, cashBefore) << "nothing from the store";
  EXPECT_FALSE(Player()->TimeLimitShopHistory.Contains(9));

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->TimeLimitShopHistory, (List<int>{0, 1, 2, 4, 5, 10}));
  EXPECT_EQ(Player()->ActivatedEventSetID.Count(), 2) << "the sets still run and are not opened again";
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyGift/buy");
  Tap("Limited");
  driver->WaitFor("step2/soldoutBlocker");
  driver->Wait(0.5f);
  EXPECT_TRUE(driver->IsVisible("step0/soldoutBlocker")) << "the steps taken stay taken";
  Shot("step-up-after-restart");

  // A player of Japan reads the prepaid diamonds' policy, and its notice counts the paid and the free ones.
  Tap("CashCharge");
  driver->WaitFor("ShopMenu/policyJP1");
  driver->Wait(0.3f);
  EXPECT_FALSE(driver->IsVisible("ShopMenu/policy"));
  Shot("policy-japan");
  Tap("ShopMenu/policyJP1");
  driver->WaitFor("PopupBox/ok");
  driver->Wait(0.3f);
  const std::string notice = Scenes::Find<OkPopupBox>()->label->GetText();
  EXPECT_NE(notice.find(Format("Free: {0:#,##0}", Player()->Cash - Player()->HardCash)), std::string::npos) << notice;
  Shot("policy-japan-funds");
  Tap("PopupBox/ok");
}

// A package that the player's progress earned is offered for a while: the hub's button lists it with its time left
// and its store price, and its buy grants nothing without the store.
TEST_F(ShopRoad, AnEarnedPackageIsListedWhileItIsOfferedAndItsBuyGrantsNothingWithoutTheStore) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    const std::string end = DateTime::UtcNow().AddHours(40).ToString("yyyy-MM-ddTHH:mm:ss.fffffffZ");
    profile.Set("CurConditionalPackages", List<Value>{Dict{{"PackageID", 0}, {"EndDate", end}}});
  });
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;
  Tap("conditionalPackageButton");
  driver->WaitFor("ConditionalPackageList/buyPack");
  driver->Wait(0.5f);
  driver->Expect("ConditionalPackageList/title", "Rising hero's pack");
  driver->Expect("ConditionalPackageList/price", "$4.99");
  Shot("earned-offers");
  Tap("buyPack");
  driver->WaitFor("PopupBox/ok");
  Tap("PopupBox/ok");
  EXPECT_EQ(Player()->Cash, cash) << "nothing from the store";
  EXPECT_TRUE(Player()->ConditionalPackageShopHistory.Empty());
  EXPECT_TRUE(driver->IsVisible("ConditionalPackageList/buyPack")) << "still offered";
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
  Tap("CashChargingStation/close");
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
  Tap("ShopMenu/back");
  driver->WaitUntil([&] { return station() && station()->IsActive(); }, "the station again");
  Tap("CashChargingStation/close");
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
    Tap("shop");
    driver->WaitFor("ShopMenu/ChargingStation");
    Tap("ChargingStation");
    Tap("chargeStamina");
    driver->WaitFor("StaminaChargingStation/staminaAdChargeBtn/adCharge");
    driver->Wait(0.5f);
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
  Tap("StaminaChargingStation/close");
  driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(); }, "the station closed");
  Tap("ShopMenu/back");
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
  Tap("StaminaChargingStation/close");
  driver->WaitUntil([] { return !Scenes::Find<ChargingStationPopup>(); }, "the station closed");
  Tap("ShopMenu/back");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");

  Tap("mapBtn");
  driver->Wait(2);
  DragToTheShore();
  Tap("Merchant/col");
  driver->WaitFor("PackManShop/freeRefresh");
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("PackManShop/refresh")) << "the free unpacking takes the paid one's place";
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
  Tap("shop");
  driver->WaitFor("ShopMenu/ChargingStation");
  Tap("ChargingStation");
  Tap("chargeStamina");
  driver->WaitFor("StaminaChargingStation/staminaAdChargeBtn/adCharge");
  driver->Wait(0.5f);
  driver->Expect("staminaAdChargeBtn/value", Format("{0}", all));
  EXPECT_FALSE(driver->IsVisible("staminaAdChargeBtn/count"));
  Shot("stamina-ad-member");
  const int stamina = Player()->CurStamina();
  Tap("staminaAdChargeBtn/adCharge");
  TakeRewards();
  EXPECT_EQ(Player()->CurStamina(), stamina + all);
  driver->WaitFor("staminaAdChargeBtn/runoutAdRechargeRoot");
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

  Tap("shop");
  driver->WaitFor("ShopMenu/Monthly");
  Tap("Monthly");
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
  Tap("ShopMenu/back");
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
