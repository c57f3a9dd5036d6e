// The shop's packages and passes: the memberships, the level-up packs, the growth passes, the first purchase's and the
// welcome gifts, the limited offers and the packages that progress earns.

#include "app/hub/main_menu.h"
#include "app/road/shop_road.h"
#include "core/local_text.h"
#include "data/master/master_iap_package.h"
#include "data/player/user_info.h"
#include "features/shop/banners.h"
#include "features/shop/charging_station.h"
#include "features/shop/first_purchase.h"
#include "features/shop/level_up_pack.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/shop_box.h"
#include "features/shop/shop_menu.h"
#include "platform/render/screen.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"

// The memberships are offered from the profile with the store's prices; buying one says that the store cannot be
// reached, and grants nothing.
TEST_F(ShopRoad, TheMembershipOfferShowsStorePricesAndABuyGrantsNothingWithoutTheStore) {
  FirstStart();
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;

  // The shop's page of memberships, beside the diamonds: the boxes and the packages, which go to the store.
  OpenShopAt("CashCharge");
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
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<ShopMenu>(); }, "the shop closed");

  // The offer of memberships from the profile.
  Tap("profile");
  driver->Wait(0.5f);
  Tap("members");
  driver->WaitFor("DoubleMemberSuggest/diaMembership/buyMembership");
  driver->Wait(0.5f);
  driver->Expect("diaMembership/price", "$9.99");
  driver->Expect("goldMembership/title", "Gold membership(30\u00a0days)");  // the count and its unit on one line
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
  CloseByTheHubsBackButton("DoubleMemberSuggest");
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
  OpenShopAt("Growth");
  driver->WaitFor("buyLevelUpPack");
  driver->Wait(0.5f);
  driver->Expect("levelUpPage/title", "Rising captain's pack");
  driver->Expect("levelUpPage/totalCash", "1550 diamonds in all");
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
  OpenShopAt("Growth");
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
  driver->Expect("levelupPackTitle", "Founders' pack");  // the hub's button is named after the pack it offers
  Shot("old-pack-offer");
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
  CloseByTheHubsBackButton("LevelUpPackagePopup");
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
  // The hub's back button is the screen's way back, clear of the track. On a tall screen the five steps end high on the
  // track, and the bar ends with them.
  Screen::SetSize(540, 1260);
  driver->Wait(0.3f);
  const Handle<LevelUpPackageListPopup> list = Scenes::Find<LevelUpPackageListPopup>();
  const Handle<Node> track = list->scrollview->GetNode();
  ExpectTheHubsBackButtonAlone(list->GetNode(), "the growth packs");
  const Rect back = Widget::On(*MainMenu::Instance->backBtnDisc)->BoundsIn(track);
  EXPECT_FALSE(back.Overlaps(list->scrollview->BoundsIn(track))) << "the hub's back button over the track";
  EXPECT_FALSE(back.Overlaps(list->progressFG->BoundsIn(track)));
  const List<Handle<UIListItem_LevelUpPackReward>> steps =
      list->rewardList->GetAllItems<UIListItem_LevelUpPackReward>();
  ASSERT_EQ(steps.Count(), 5);
  const float lowest = Widget::On(*steps.Last()->GetNode())->BoundsIn(track).Bottom();
  EXPECT_GT(lowest, list->scrollview->LocalRect().Bottom() + 50) << "the steps do not fill the track";
  EXPECT_NEAR(list->progressFG->BoundsIn(track).Bottom(), lowest, 1) << "the bar's foot";
  EXPECT_NEAR(list->progressBG->BoundsIn(track).Bottom(), lowest, 1) << "the rail's foot";
  Screen::SetSize(540, 960);
  driver->Wait(0.3f);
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
  CloseByTheHubsBackButton("LevelUpPackageListPopup");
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
  // A claim to take leaves the screen no close of its own: the hub's back button stands over it.
  EXPECT_FALSE(driver->IsVisible("FirstPurchaseEventPopup/closeFirstPurchase"));
  EXPECT_TRUE(driver->IsVisible("backBtn"));
  Shot("first-purchase");
  // Nothing else on the screen says what its rewards are for: a tile held says it, and then what it gives.
  driver->Grab("FirstPurchaseEventPopup/rewardTemplate");
  driver->Wait(0.2f);
  driver->Expect("FirstPurchaseEventPopup/rewardTemplate", ClientUtil::GetLocalStr("FIRST_PURCHASE_GIFT") + "\n");
  Shot("first-purchase-tooltip");
  driver->LetGo();
  Tap("takeFirstPurchase");
  TakeRewards();
  driver->WaitUntil([] { return !Scenes::Find<FirstPurchaseEventPopup>(); }, "the offer to close");
  EXPECT_EQ(Player()->FirstPurchaseRewardState, 2);
  EXPECT_EQ(Player()->Cash, cash + 500);
  driver->WaitUntil([&] { return !driver->IsVisible("firstPurchaseRewardBtn"); }, "the hub's button to go");
}

// A claim whose answer was lost is refused when it is sent again: the player reads the server's refusal as it came, and
// is paid nothing twice.
TEST_F(ShopRoad, TheFirstPurchasesRewardClaimedAgainAfterALostAnswerShowsTheServersRefusal) {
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
  EXPECT_EQ(ToastText(), "ALREADY_TAKEN_REWARD");
  EXPECT_FALSE(Scenes::Find<FirstPurchaseEventPopup>()->reqRewardBtn->IsInteractable());
  EXPECT_EQ(Player()->Cash, cash);
  // A spent claim leaves the screen no close of its own: the hub's back button takes it away.
  CloseByTheHubsBackButton("FirstPurchaseEventPopup");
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
  CloseByTheHubsBackButton("NewUserPresentPopup");
  driver->WaitUntil([] { return !MainMenu::Instance->newUserPresentNoti->IsActive(); }, "the hub's mark to go out");

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->Gold, gold + 10000);
  EXPECT_FALSE(Player()->CheckNewUserPresent());
}

// The limited offers run with their sets, which open with the game for the month. The step-up set's steps are taken in
// their order, the free one first and the store's last, which grants nothing; the winter market's gift is free once
// and its bundle is sold for gold within its limit. A restart finds the steps and the purchases.
TEST_F(ShopRoad, TheLimitedOffersSellTheStepUpSetInOrderAndTheWinterMarketWhileTheirSetsRunLastingARestart) {
  // In the middle of a month within the winter market's season (its travel goods end with January), so that the
  // month's combo sets run and every good of the road is on sale whatever the day.
  serverClock = "2027-01-13T12:00:00Z";
  StartServer();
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
  // A free step and a free gift wait, but the heroes' sets are new to the player, and their mark comes first.
  EXPECT_TRUE(MainMenu::Instance->newShopNoti->IsActive() && !MainMenu::Instance->freeItemNoti->IsActive());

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
  // Each locked step names the package right above it by that package's name.
  driver->Expect("step1/reqBlocker", "Unlocks after Dawn step I");
  driver->Expect("step2/reqBlocker", "Unlocks after Dawn step II");
  driver->Expect("step3/reqBlocker", "Unlocks after Dawn step III");
  Shot("step-up");
  Buy("step0");
  driver->WaitUntil([] { return Player()->TimeLimitShopHistory.Contains(0); }, "the free step noted");
  driver->Wait(0.3f);
  EXPECT_TRUE(driver->IsVisible("step0/soldoutBlocker"));
  EXPECT_FALSE(driver->IsVisible("step1/reqBlocker")) << "the next step opens";
  // A paid step shows what it brought, and the server tells the friends, who may each take a gift from the news.
  Buy("step1");
  const List<Dict> posts =
      Stored("SELECT param FROM social_posts WHERE author_id = ? AND type = 'Gift'", Player()->objectId);
  ASSERT_EQ(posts.Count(), 1);
  EXPECT_EQ(ParseJson(posts[0].GetOr("param").ToString())["ID"], "1") << "the step's own row";
  EXPECT_EQ(Player()->Cash, kCash - 100);
  Buy("step2");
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

  // The travel goods stand three to a line; the lantern waits under its cover behind the satchel, in one stack, until
  // the satchel is bought.
  Tap("\"Travel\"");
  driver->WaitFor("limitedCombo10/buy");
  driver->Wait(0.5f);
  EXPECT_TRUE(driver->IsVisible("limited11/buy")) << "the map stands on its own";
  // The stack's second box, the lantern, behind the satchel.
  const auto lanternWaits = [] {
    const Handle<Node> stack = Scenes::FindNode("limitedCombo10");
    const auto rows =
        stack ? stack->GetAllInChildren<UIListItem_ShopComboBox>() : List<Handle<UIListItem_ShopComboBox>>{};
    return rows.Count() == 2 && rows[1]->data->ID == 12 && rows[1]->reqBlocker->IsActiveInScene();
  };
  EXPECT_TRUE(lanternWaits()) << "the lantern waits for the satchel";
  Shot("travel-goods");
  Tap("limitedCombo10/foldCombo");
  driver->Wait(1);
  Shot("travel-goods-unfolded");
  const int goldBefore = Player()->Gold;
  Buy("limitedCombo10");
  EXPECT_EQ(Player()->Gold, goldBefore - 5000);
  driver->WaitUntil([] { return Player()->TimeLimitShopHistory.Contains(10); }, "the satchel noted");
  driver->Wait(0.3f);
  EXPECT_FALSE(lanternWaits()) << "the lantern's turn";
  driver->Expect("limitedCombo10/limitCountLabel", "2/3");

  Quit();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->TimeLimitShopHistory, (List<int>{0, 1, 2, 4, 5, 10}));
  EXPECT_EQ(Player()->ActivatedEventSetID.Count(), 2) << "the sets still run and are not opened again";
  Tap("shop");
  driver->WaitFor("ShopMenu/dailyGift/buy");
  Tap("TimeLimitPackageGroup");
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
  Tap("conditionalPack");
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
  CloseByTheHubsBackButton("ConditionalPackageList");
}
