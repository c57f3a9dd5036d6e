/*
 * Drives the timed package offers through their two screens, the single popup and the list. The
 * fixture gives the player one offer for each of its two packages, and a test changes the offers,
 * the packages or the purchase history before or while a screen is open. A purchase is played in
 * two steps: the history is written, then UserInfoUpdated is sent so that the screen reads it. The
 * popup refuses to close until it has settled, so the tests of that wait step the engine by fixed
 * times. A screen's handle turns false once it is gone, which is how closing is seen.
 */
#include "features/shop/conditional_package.h"

#include "base/localization.h"
#include "core/server_clock.h"
#include "data/master/illustration_info.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/screen_fixture.h"

namespace {

// Two store packages, the second free, offered to the player for an hour.
class ConditionalPackageTest : public ScreenTest {
 protected:
  ConditionalPackageTest() {
    // The test framework builds the fixture anew for each test, so clearing and filling the table
    // here undoes whatever the test before did to these packages.
    List<Ref<MasterConditionalPackageShopItem>>& table = MasterTable::Instance().ConditionalPackageShop;
    table.Clear();
    // The won price of 0 is what makes package 1 free. Package and offer are added in the same
    // turn, so the offer at index 0 is for package 0 and the one at 1 for package 1.
    for (const int won : {6600, 0}) {
      const auto package = New<MasterConditionalPackageShopItem>();
      package->ID = table.Count();
      package->Enabled = true;
      package->Name = "CONDITIONAL_PACK_LEVEL5";
      package->MarketItemID = Format("conditional.{0}", package->ID);
      package->MarketPriceWon = won;
      package->CharImg = "hero_aurel";
      package->BuyLimitCount = 1;
      const auto gold = New<PackageInnerItem>();
      gold->RewardType = "Gold";
      gold->RewardValue = 1000;
      package->Rewards = {gold};
      table.Add(package);
      const auto offer = New<ConditionalPackageInfo>();
      offer->PackageID = package->ID;
      // An hour is far longer than the tests run, so an offer ends during one only where the test
      // moves its EndDate.
      offer->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(1));
      user->CurConditionalPackages.Add(offer);
    }
    hub->storePrices.Set("conditional.0", "$4.99");
    // The free package gets a store price too, so that a test can show the popup preferring the
    // word for free over it.
    hub->storePrices.Set("conditional.1", "$0.99");
  }
};

TEST_F(ConditionalPackageTest, TheOfferSettlesBeforeTheBackKeyClosesItAndClosesOnceItsPackageIsBought) {
  const auto offer = Open<ConditionalPackagePopup>(
      "ConditionalPackagePopup", [&](auto popup) { popup->Init(user, user->CurConditionalPackages[0]); });
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->price->GetText(), "$4.99");
  EXPECT_TRUE(offer->purchaseBtn->IsInteractable());
  Shot("conditional-offer");
  driver->Tap("buyOffer");
  EXPECT_EQ(hub->heard.Last(), "PurchaseProduct ConditionalPackagePopup conditional.0");

  // With a BuyLimitCount of 1, a single entry in the history sells the package out.
  user->ConditionalPackageShopHistory = {0};
  offer->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {user});
  Settle();
  EXPECT_FALSE(offer) << "sold out, it closed";
}

// Over the hub the offer has no close of its own: the hub's back button closes it. Over a battle, whose screen puts the
// hub's interface away, its own close stands in for the back key.
TEST_F(ConditionalPackageTest, TheOfferHasItsOwnCloseOnlyOverABattle) {
  const auto open = [&] {
    return Open<ConditionalPackagePopup>("ConditionalPackagePopup",
                                         [&](auto popup) { popup->Init(user, user->CurConditionalPackages[0]); });
  };
  const Handle<ConditionalPackagePopup> overHub = open();
  ASSERT_TRUE(overHub);
  EXPECT_FALSE(overHub->HaveOwnClose());
  EXPECT_FALSE(driver->IsVisible("ConditionalPackagePopup/close"));
  // The first popup has to be gone before the second opens, because both have the same name and
  // the taps below find the close button by that name.
  overHub->Close();
  Settle();

  // A scene with one bare node is enough for the popup to show its own close; none of a battle's
  // objects are needed.
  const Ref<Scene> battle = Scenes::LoadText(R"(<Scene name="Battle2"><Node/></Scene>)");
  Handle<ConditionalPackagePopup> overBattle;
  ClientUtil::LoadScene<ConditionalPackagePopup>(
      "ConditionalPackagePopup",
      [&](Handle<ConditionalPackagePopup> popup) {
        overBattle = popup;
        popup->Init(user, user->CurConditionalPackages[0]);
      },
      hub);
  // The first tap comes 0.2 seconds in and must leave the popup open at 0.3. The second comes at
  // 0.8, after the settling, and closes it.
  engine->StepFor(0.2f);
  ASSERT_TRUE(overBattle);
  EXPECT_TRUE(overBattle->HaveOwnClose());
  driver->Tap("ConditionalPackagePopup/close");
  engine->StepFor(0.1f);
  EXPECT_TRUE(overBattle) << "still settling, as for the back key";
  engine->StepFor(0.5f);
  driver->Tap("ConditionalPackagePopup/close");
  Settle();
  EXPECT_FALSE(overBattle) << "closed by its own close";
  // Unloaded at the end so that the tests that follow run over the hub again.
  Scenes::Unload(battle);
  Settle();
}

TEST_F(ConditionalPackageTest, TheBackKeyWaitsForTheOfferToSettle) {
  Handle<ConditionalPackagePopup> offer;
  // Loads the scene directly and steps the engine by hand, to catch the popup while it still
  // refuses the back key: the first press comes at 0.2 seconds, the second at 0.7.
  ClientUtil::LoadScene<ConditionalPackagePopup>(
      "ConditionalPackagePopup",
      [&](Handle<ConditionalPackagePopup> popup) {
        offer = popup;
        popup->Init(user, user->CurConditionalPackages[1]);
      },
      hub);
  engine->StepFor(0.2f);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->price->GetText(), ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE")) << "whatever the store says";
  driver->Back();
  EXPECT_TRUE(offer) << "still settling";
  engine->StepFor(0.5f);
  driver->Back();
  engine->StepFor(0.2f);
  EXPECT_FALSE(offer) << "closed by the back key";
}

TEST_F(ConditionalPackageTest, TheListShowsTheOffersOnSaleAndClosesWhenTheLastRunsOut) {
  // Package 0's offer ended a second ago, which leaves package 1 as the only row.
  user->CurConditionalPackages[0]->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddSeconds(-1));
  const auto list = Open<ConditionalPackageList>("ConditionalPackageList", [&](auto screen) { screen->Init(user); });
  ASSERT_TRUE(list);
  const auto rows = list->packList->GetAllItems<UIListItem_ConditionalPackShopItem>();
  ASSERT_EQ(rows.Count(), 1) << "the ended offer is left out";
  EXPECT_EQ(rows[0]->shopItem->ID, 1);
  EXPECT_FALSE(rows[0]->timer->GetText().empty());
  Shot("conditional-list");

  // Now the list is empty for two different reasons: one offer has run out and the other package
  // is bought.
  user->ConditionalPackageShopHistory = {1};
  list->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {user});
  Settle();
  EXPECT_FALSE(list) << "none left";
}

// A row writes the package's name itself, so a change of language writes it again.
TEST_F(ConditionalPackageTest, AListRowWritesItsNameAgainWhenTheLanguageChanges) {
  Localization::LoadCsv("KEY,English,Korean\nTEST_OFFER,Hero's offer,Offer of the hero", Localization::Load::Merge);
  // Both packages take the test's name, so it does not matter which of them the first row shows.
  for (const auto& package : MasterTable::Instance().ConditionalPackageShop) package->Name = "TEST_OFFER";
  const auto list = Open<ConditionalPackageList>("ConditionalPackageList", [&](auto screen) { screen->Init(user); });
  ASSERT_TRUE(list);
  const auto row = list->packList->GetAllItems<UIListItem_ConditionalPackShopItem>().First();
  Settle();
  EXPECT_EQ(row->title->GetText(), "Hero's offer");

  Localization::SetLanguage("Korean");
  Settle();
  EXPECT_EQ(row->title->GetText(), "Offer of the hero");
  Localization::SetLanguage("English");
}

// A row's figures stand in their listed order, each at the panel's sorting plus its own order: not restacked by height.
TEST_F(ConditionalPackageTest, AListRowsFiguresKeepTheirListedOrderOverThePanel) {
  // Any character in the table will do, as the test looks only at the sorting.
  const auto figure = [](float y, int order) {
    const auto one = New<SceneCharInfo>();
    one->CharacterID = MasterTable::Instance().Character[0]->ID;
    one->PosY = y;
    one->Scale = 1;
    one->Order = order;
    return one;
  };
  // Height and order differ between the two, and the larger order is listed first. If the panel
  // sorts at 10, the figures must come out as 15 and then 12.
  MasterTable::Instance().ConditionalPackageShop[1]->CharInfos = {figure(0, 5), figure(50, 2)};
  const auto list = Open<ConditionalPackageList>("ConditionalPackageList", [&](auto screen) { screen->Init(user); });
  ASSERT_TRUE(list);
  const auto row = list->packList->GetAllItems<UIListItem_ConditionalPackShopItem>()[1];
  // The panel's own sorting is read from the running screen, because the figures' numbers are
  // relative to it.
  const int panel = row->charPanel->DrawnSorting().second;
  const auto figures = row->charRoot->GetAllInChildren<SpriteAnimation>();
  ASSERT_EQ(figures.Count(), 2);
  EXPECT_EQ(figures[0]->minSortOrder, panel + 5);
  EXPECT_EQ(figures[1]->minSortOrder, panel + 2);
  Shot("conditional-row-figures");
}

}  // namespace

// The offer lists its package's rewards one by one as the table gives them, two equal random heroes as two, and leaves
// out only what the package keeps from its contents display.
TEST_F(ConditionalPackageTest, TheOfferListsEveryRewardAsTheTableGivesItButTheHiddenOnes) {
  const Ref<MasterConditionalPackageShopItem> package = MasterTable::Instance().ConditionalPackageShop[0];
  const auto reward = [](const char* type, int value, bool hidden) {
    const auto item = New<PackageInnerItem>();
    item->RewardType = type;
    item->RewardValue = value;
    item->Hidden = hidden;
    return item;
  };
  package->Rewards = {reward("RandomCard", 3, false), reward("Gold", 500, true), reward("RandomCard", 3, false)};
  const auto offer = Open<ConditionalPackagePopup>(
      "ConditionalPackagePopup", [&](auto popup) { popup->Init(user, user->CurConditionalPackages[0]); });
  ASSERT_TRUE(offer);
  const List<Ref<GeneralReward>> shown = offer->rewards->GetDataList<Ref<GeneralReward>>();
  // Of three rewards the hidden gold falls out and two remain; merging the equal heroes would
  // leave one.
  ASSERT_EQ(shown.Count(), 2);
  for (const Ref<GeneralReward>& entry : shown) {
    EXPECT_EQ(entry->RewardType, "RandomCard");
    EXPECT_EQ(entry->RewardValue, 3);
  }
}
