/*
 * Plays a player's visits to the screens that show, preview, apply and sell table skins and card
 * backs. Tests edit the shared MasterTable and user, open a screen and tap its widgets by name
 * through driver. Server calls wait in offline->calls until a test calls finish on them, which
 * lets it choose both the reply and its moment. Results are read from the widgets, from user, and
 * from the messages and toasts that hub has recorded. Discounts and loans are run out by moving
 * the server clock. The last two tests check plain functions without a screen.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/informal_start.h"
#include "core/json_binding.h"
#include "core/services/cdn.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/skin_prices.h"
#include "platform/net/fake_web_server.h"
#include "platform/physics/physics.h"
#include "platform/render/image.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/scene/seen_places.h"
#include "ui/framework/display/text_effects.h"
#include "ui/framework/informal_battle.h"
#include "ui/framework/skins/card_back_selector.h"
#include "ui/framework/skins/skin_rows.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/framework/skins/ui_skin_selector.h"
#include "ui/framework/skins/ui_skin_set_popup.h"
#include "ui/screen_fixture.h"

namespace {

// Skin 1 is plain, 2 is 20% off and in a set with card back 1, 3 can no longer be had; 4 is the standard one.
class SkinTest : public ScreenTest {
 protected:
  // Runs before each test, since GoogleTest builds a new fixture object for each one. The prices
  // set here lead to the figures the tests expect: 100 for a skin, 40 for card back 1 and 105 for
  // the set.
  SkinTest() {
    for (auto [id, name, image] : {std::tuple{1, "Whispering Wood", "Map/forest"},
                                   {2, "Ember Forge", "Map/volcano"},
                                   {3, "Old Keep", "Map/castle"}}) {
      const auto skin = tables.UISkin[id] = New<MasterUISkin>();
      Describe(*skin, id, 100);
      skin->Name = name;
      skin->Img = image;
      skin->Desc = "A table of warm iron, lit by the last coals of a forge that has not gone out in a thousand years.";
      skin->Priority = id;
    }
    tables.UISkin[2]->DiscountRatio = 0.2f;
    // The countdown tests step around this end: one day on is still inside the discount, four days
    // on is past it.
    tables.UISkin[2]->EndDiscountDate.date = Util::GetServerTime().AddDays(3);
    tables.UISkin[3]->Legacy = true;
    // Row 0 is kept and the new card back becomes row 1, so its place in the list equals the ID it
    // is given next.
    tables.MasterCardBack = {tables.MasterCardBack[0], New<MasterCardBack>()};
    Describe(*tables.MasterCardBack[1], 1, 40);
    tables.MasterCardBack[1]->Img = "card_back";
    tables.UISkinSet = {New<MasterUISkinSet>()};
    // The set's ID 0 is also its place in the list. It is a real ID, so code must not take 0 to
    // mean that there is no set.
    Describe(*tables.UISkinSet[0], 0, 105);
    tables.UISkinSet[0]->UISkinID = 2;
    tables.UISkinSet[0]->CardBackID = 1;
    user->Cash = 500;
  }

  // Fills what skins, card backs and sets have in common, which is why it takes their base type.
  // The price is in Cash.
  static void Describe(MasterIAPItemEx& item, int id, int price) {
    item.ID = id;
    item.Enabled = true;
    item.Price = New<GeneralReward>("Cash", price);
  }
  // Adds an event to the running ones. Param2 is the id the action works on: a skin's for
  // SetDefaultSkin and AppendSkin, a set's for AddAdditionalUISkinSet. A test that needs an end
  // date sets it on services.running.Last() right after the call.
  void RunEvent(const std::string& action, int id) {
    const auto event = New<EnchantEvent>();
    event->Action = action;
    event->Param2 = id;
    services.running.Add(event);
  }
  // Opens the skin carousel and waits before the test taps anything. A focus of -1 asks for no
  // skin in particular and leaves the choice of row to the screen; otherwise it is a skin's id.
  // The returned handle turns false once the screen is gone, which is how tests see it close.
  Handle<UISkinSelector> OpenSelector(int focus = -1) {
    const auto selector =
        Open<UISkinSelector>("UISkinSelector", [&](Handle<UISkinSelector> screen) { screen->Apply(user, 0, focus); });
    driver->Wait(1.5f);
    return selector;
  }

  // Refers to the one shared table, so edits made here are what the screens read. Members are
  // initialised before the constructor's body runs, so the body can already use it.
  MasterTable& tables = MasterTable::Instance();
};

TEST_F(SkinTest, EventsChangeTheDefaultAndLayHigherSkinsOverTheChosenOne) {
  const auto ids = [](int chosen) { return UISkinBase::GetSkinChangeData(chosen).Select(&MasterUISkin::ID).Items(); };
  // With no event running the chosen skin stands alone, and an id that is not in the table gives
  // an empty list, not a fallback.
  EXPECT_EQ(ids(4), std::vector{4});
  EXPECT_TRUE(ids(99).empty());
  RunEvent("SetDefaultSkin", 1);
  RunEvent("SetDefaultSkin", 2);
  RunEvent("AppendSkin", 1);
  RunEvent("AppendSkin", 3);
  // The chosen skin 4 is the standard one, so the default 2 takes its place. Of the appended
  // skins, 1 ranks below 2 and is dropped, while 3 is laid on top.
  EXPECT_EQ(ids(4), (std::vector{2, 3}));
  // Card back 1 is the one that the set pairs with the default skin 2.
  EXPECT_EQ(GetDefaultCardBackID(), 1);

  tables.UISkin[2]->MainMenuBGM = "forge";
  // None in the upper skin leaves the music of the skin below it in force, whereas the upper
  // physics setting replaces the lower one.
  tables.UISkin[3]->MainMenuBGM = "None";
  tables.UISkin[2]->PhysicSetting = "1,1,1";
  tables.UISkin[3]->PhysicSetting = "0,2,9.8";
  const auto root =
      Show(R"(<Widget><UISkinBGM type="MainMenuBGM"/><UISkinPhysicSetting type="PhysicSetting"/></Widget>)");
  for (auto element : root->GetAllInChildren<UISkinBase>()) element->Apply(UISkinBase::GetSkinChangeData(4));
  EXPECT_EQ(root->GetInChildren<UISkinBGM>()->clipName, "forge");
  // The text was 0,2,9.8: the third number becomes the pull down along y, with its sign turned,
  // and the second goes to z.
  EXPECT_EQ(Physics::Gravity(), (Vec3{0, -9.8f, 2}));
  // Gravity is global, so an element that is hidden has to take back its pull along z, or it would
  // go on acting after the skin's screen is gone.
  root->SetActive(false);
  EXPECT_EQ(Physics::Gravity().z, 0);
}

TEST_F(SkinTest, OwnedSkinsComeFirstAndTheFirstOneForSaleIsCentred) {
  // Skin 4 is the owned one and leads; 3 is marked Legacy and is left out.
  EXPECT_EQ(UISkinSelector::ListSkins(user, Util::GetServerTime()).Items(), (std::vector{4, 2, 1}));
  const auto selector = OpenSelector();
  // No focus was given, so the carousel centres skin 2, the first row that is not owned. Its price
  // of 100 less 20% is 80.
  driver->Expect("selectedName", "Ember Forge");
  driver->Expect("buyBtn", "80");
  Shot("skin-selector");

  driver->Tap("previewBtn");
  Shot("skin-preview");
  // The first Back ends just the preview and leaves the screen open with its timer showing; the
  // second closes the screen.
  driver->Back();
  EXPECT_FALSE(selector->previewPanel->IsActive() || selector->sceneClosed);
  EXPECT_TRUE(driver->IsVisible("timer"));
  driver->Back();
  driver->Wait(2);
  EXPECT_FALSE(selector);
  EXPECT_EQ(hub->heard.Count([](const std::string& line) { return line == "Closed UISkinSelector"; }), 1);
}

// Hiding the carousel for a preview ends its rows' countdowns; the rows are redrawn when it shows again, so that the
// discount's time left runs on and the countdown goes once the discount has ended.
TEST_F(SkinTest, TheCountdownsRunOnAfterAPreview) {
  const auto selector = OpenSelector();
  const auto rows = selector->skinPopList->GetAllItems<UIListItemUISkin>();
  const auto onSale = rows.Find([](const auto& row) { return row->data == 2; });
  ASSERT_TRUE(onSale && onSale->timerObj->IsActive());
  driver->Tap("previewBtn");
  driver->Wait(1);
  driver->Back();
  driver->Wait(1.1f);
  // Kept as a separate string, because the label changes before the two texts are compared.
  const std::string shown = onSale->timer->GetText();
  // About two of the discount's three days are left now, so the text must differ. The wait of 1.1
  // s gives a countdown that moves by the second time for at least one step.
  Util::SetServerTime(DateTime::UtcNow().AddDays(1));
  driver->Wait(1.1f);
  EXPECT_NE(onSale->timer->GetText(), shown) << "a day later";
  Util::SetServerTime(DateTime::UtcNow().AddDays(4));
  driver->Wait(1.1f);
  EXPECT_FALSE(onSale->timerObj->IsActive()) << "the discount has ended";
}

TEST_F(SkinTest, AnOwnedSkinIsAppliedOnlyWhenTheServerAgrees) {
  user->UISkinList.Add(1);
  const auto selector = OpenSelector(1);
  // The refusal comes first because the accepted call closes the screen. ErrNo is 0 in both
  // replies, so the failed flag alone decides: refused keeps skin 4 and the open screen, accepted
  // sets skin 1 and closes it.
  for (const bool refused : {true, false}) {
    driver->Tap("applyBtn");
    EXPECT_EQ(offline->calls.Last().function, "SetUISkin");
    offline->calls.Last().finish({.failed = refused, .reply = {{"ErrNo", "0"}}});
    driver->Wait(2);
    EXPECT_EQ(user->BattleSetting[0]->UISkinID, refused ? 4 : 1);
    EXPECT_EQ(static_cast<bool>(selector), refused);
  }
}

TEST_F(SkinTest, ASkinOfASetIsOfferedWithItsCardBack) {
  OpenSelector(2);
  driver->Tap("buyBtn");
  driver->WaitFor("setBuyBtn");
  driver->Expect("setPrice", "95");
  // The price of the two parts bought singly: skin 2 at 80 after its discount plus card back 1 at
  // 40.
  driver->Expect("oriPrice", "120");
  Shot("skin-set");

  driver->Tap("previewSet");
  // The preview hides the offer, and Back has to bring it up again before its button can be
  // tapped.
  EXPECT_FALSE(driver->IsVisible("setBuyBtn"));
  driver->Back();
  driver->Tap("setBuyBtn");
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  // The call names the discounts that the offer counted on: skin 2 is 20% off, card back 1 is at
  // full price. The server can then refuse because one of them has ended, as it does next.
  EXPECT_EQ(ToJson(offline->calls.Last().parameters),
            R"({"UISkinSetID":0,"UISkinDiscount":true,"CardBackDiscount":false})");
  offline->calls.Last().finish({.failed = true, .error = "DISCOUNT_ENDED"});
  EXPECT_EQ(hub->toasts.Last(), "The discount has ended.");
}

TEST_F(SkinTest, ACardBackOfASetIsOfferedAloneAtItsOwnPrice) {
  Open<CardBackSelector>("CardBackSelector", [&](Handle<CardBackSelector> screen) { screen->Apply(user, 0, 1); });
  driver->Wait(1.5f);
  driver->Tap("buyBtn");
  driver->WaitFor("setBuyBtn");
  driver->Expect("buyDesc", "Only the card back");
  driver->Expect("price", "40");
  // A second button of the same name: the first tap was on the carousel's and brought up the set's
  // offer, this one is the offer's own and buys the card back alone.
  driver->Tap("buyBtn");
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  EXPECT_EQ(offline->calls.Last().function, "BuyCardBack");
  // The server counts the player short after all: the shortage reads as a sentence, not as a format with a gap.
  offline->calls.Last().finish({.reply = {{"ErrNo", "SHORTAGE_CASH"}}});
  // The expected sentence is put together from the same localised texts, with the currency's name
  // filled in, so the check does not hang on the wording.
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("SHORTAGE_HELD", false, ClientUtil::GetLocalStr("Cash")));
}

// From the card backs, the set's offer previews the whole set on the table, titled with the set's skin.
TEST_F(SkinTest, ACardBacksSetIsPreviewedOnTheTableUnderTheSetsName) {
  const auto selector =
      Open<CardBackSelector>("CardBackSelector", [&](Handle<CardBackSelector> screen) { screen->Apply(user, 0, 1); });
  driver->Wait(1.5f);
  driver->Tap("buyBtn");
  driver->WaitFor("previewSet");
  driver->Tap("previewSet");
  driver->Wait(1);
  EXPECT_TRUE(selector->previewPanel->IsActiveInScene());
  EXPECT_FALSE(selector->popList->IsActiveInScene()) << "the carousel makes way for the table";
  driver->Expect("previewTitle", ClientUtil::GetLocalStr("SKIN_SET_NAME", false, "Ember Forge"));
  // The messages end in the ids that are shown, skin 2 and card back 1, so both parts of the set
  // have reached the table.
  EXPECT_TRUE(hub->heard.Contains("UISkinPreview CardBackSelector 2"));
  EXPECT_TRUE(hub->heard.Contains("CardBackPreview CardBackSelector 1"));
  Shot("card-back-set-preview");
  driver->Back();
  EXPECT_FALSE(selector->previewPanel->IsActiveInScene());
  EXPECT_TRUE(driver->IsVisible("setBuyBtn")) << "ending the preview brings the set's offer back";
}

TEST_F(SkinTest, APreviewBattleWearsTheSetAndLeadsBackToThePreview) {
  // The starter is held globally and would outlast this test, so the last line takes it out again.
  InformalBattle::Install(&StartInformalBattle);
  user->Level = 12;
  user->ComfortLevel = 2;
  const auto selector = OpenSelector(2);
  driver->Tap("buyBtn");
  driver->WaitFor("previewSet");
  driver->Tap("previewSet");
  driver->Tap("battle");
  driver->Wait(2);
  // The message ends with the player's level, the Mod and the ModID; the battle's own data must
  // hold the same three values below.
  EXPECT_TRUE(hub->heard.Any([](const std::string& heard) {
    return heard.starts_with("ShowBattleLoading") && heard.ends_with("12 SkinSetPreview 2");
  }));
  const auto battle = Top<GameView>();
  ASSERT_TRUE(battle);
  EXPECT_FALSE(selector->IsActive()) << "the selector hides behind the battle";

  const Ref<GameMaster> master = battle->master;
  const Ref<BattleSnapShot> origin = master->battleOrigin;
  EXPECT_TRUE(master->InformalBattle);
  EXPECT_EQ(origin->Mod, "SkinSetPreview");
  EXPECT_EQ(origin->ModID, "2");
  // Taken over from the ComfortLevel of 2 set on the user above.
  EXPECT_EQ(origin->ComfortRatio, 2);
  ASSERT_EQ(origin->DungeonInfo->Stages.Count(), 1);
  ASSERT_EQ(origin->DungeonInfo->Stages[0]->Monsters.Count(), 1);
  EXPECT_EQ(origin->DungeonInfo->Stages[0]->Monsters[0]->MasterMonsterID, 678);
  const Ref<BattleUser> player = origin->User;
  EXPECT_EQ(player->UISkinID, 2);
  EXPECT_EQ(player->CardBackID, 1) << "the set's card back, not the deck's";
  EXPECT_EQ(player->UserLevel, 12);
  EXPECT_EQ(player->HandCount, 3);
  EXPECT_EQ(player->MaxSwapChance, 6);
  EXPECT_FALSE(player->UseRune);
  ASSERT_EQ(player->cardinfos.Count(), MasterTable::Const()->StartUserCards.Count());
  // The card back stands on each card as well as on the player, and both have to be the set's.
  EXPECT_TRUE(player->cardinfos.All([](const Ref<CardInfoInBattle>& card) { return card->CardBackID == 1; }));
  // Hit points are twice the sum of the cards' HthOrigin; cards that add up to 100 would give 200.
  EXPECT_EQ(player->maxHP, 2 * player->cardinfos.Sum(&CardInfoInBattle::HthOrigin));
  EXPECT_EQ(origin->hand.Count(), 3);
  // The count is that of the whole deck, not of the deck less the three cards in hand.
  EXPECT_EQ(origin->used.Count(), player->cardinfos.Count());
  EXPECT_TRUE(master->battleStatus->Started) << "started through the board";
  driver->Wait(6);
  Shot("skin-preview-battle");

  driver->Back();
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  driver->Wait(1.5f);
  EXPECT_FALSE(battle) << "quitting closes the battle";
  // The list is empty after the whole visit, so starting the battle asked nothing of the server
  // either.
  EXPECT_TRUE(offline->calls.Empty()) << "no end of battle is reported";
  EXPECT_TRUE(selector->IsActive());
  EXPECT_TRUE(driver->IsVisible("endPreview")) << "the preview goes on";
  driver->Back();
  EXPECT_TRUE(driver->IsVisible("setBuyBtn")) << "ending the preview brings the set's offer back";
  InformalBattle::Install({});
}

// Skin 1 is in no set, so previewBtn leads straight to the table. The battle then has the Mod
// SkinPreview and keeps the deck's card back 0, where a set's preview would put its own.
TEST_F(SkinTest, APreviewBattleOfOneSkinKeepsTheDecksCardBack) {
  InformalBattle::Install(&StartInformalBattle);
  user->BattleSetting[0]->CardBackID = 0;
  OpenSelector(1);
  driver->Tap("previewBtn");
  driver->Tap("battle");
  driver->Wait(2);
  const auto battle = Top<GameView>();
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->master->battleOrigin->Mod, "SkinPreview");
  EXPECT_EQ(battle->master->battleOrigin->User->UISkinID, 1);
  EXPECT_EQ(battle->master->battleOrigin->User->CardBackID, 0);
  // Quits directly, without the question that Back brings up in a battle.
  battle->Quit();
  driver->Wait(1.5f);
  EXPECT_FALSE(battle);
  InformalBattle::Install({});
}

// Skin 1's picture has to be downloaded, skin 2's is at hand, and skin 3 names one that the fake
// server does not serve.
TEST_F(SkinTest, OnlyTheLastTextureThatWasAskedForIsShown) {
  FakeWebServer cdn;
  cdn.Serve("/slow.png", EncodePng(Image(3, 2)));
  ClientUtil::SetCdnUrl(cdn.Url());
  tables.UISkin[1]->CardTable = "CDN-slow.png";
  tables.UISkin[2]->CardTable = "Map/volcano";
  tables.UISkin[3]->CardTable = "CDN-lost.png";
  const auto table = Show<MeshRenderer>(
      R"(<Node component="UISkinMeshRenderer" type="CardTable"><MeshRenderer id="meshRenderer"/></Node>)");
  Top()->ApplyUISkin(1);
  // Applied with no Settle in between, so the download for skin 1 is still under way. When it
  // arrives it is out of date and must not replace the volcano.
  Top()->ApplyUISkin(2);
  Settle();
  Top()->ApplyUISkin(3);
  Settle();
  // The one error is the failed download for skin 3; the table keeps the last picture that did
  // load.
  EXPECT_EQ(TakeErrors().Count(), 1);
  EXPECT_EQ(table->material->mainTexture, Texture::Load("Map/volcano"));
}

TEST_F(SkinTest, APurchaseIsAnnouncedAfterItsRewardsAndThenOffersTheSkinsItems) {
  for (const char* type : {"Duck", "Boat"}) {
    tables.UISkin[1]->SkinItems.Add(New<UISkinItemInfo>());
    tables.UISkin[1]->SkinItems.Last()->Type = type;
    tables.UISkin[1]->SkinItems.Last()->Cash = 300;
  }
  tables.UISkin[1]->Name = "The Whispering Wood Beyond the Seventh River of the North";
  tables.UISkin[1]->Desc = Text::Join(List<std::string>::Filled(3, tables.UISkin[1]->Desc), " ");
  OpenSelector(1);
  // Taps a buy button, confirms, answers the call with reply and closes the popup of rewards,
  // which must hold one tile. What was heard is cleared while the popup is still up, so a message
  // found afterwards was sent after the rewards and not before them.
  const auto buy = [&](const std::string& button, const Dict& reply) {
    driver->Tap(button);
    driver->WaitFor("\"Yes\"");
    driver->Tap("\"Yes\"");
    offline->calls.Last().finish({.reply = reply});
    Settle();
    EXPECT_EQ(Top<RewardPopUp>()->Tiles().Count(), 1);
    hub->heard.Clear();
    driver->Back();
    Settle();
  };
  // Added once the screen is open, so the row is still drawn as not owned and has its buy button.
  user->UISkinList.Add(1);
  buy("buyBtn", {{"ErrNo", "0"}, {"Rewards", List<Value>{Dict{{"UISkin", 1}}}}});
  EXPECT_TRUE(hub->heard.Contains("UISkinAdded UISkinSelector 1"));
  driver->Expect("skinItemCount", "0/2");
  Shot("skin-bought");
  // The chosen look's button for its items hangs under its card, clear of the panel of its name and words, at each
  // size, with the longest name and words.
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    Settle();
    const Rect panel = SeenPlace(*frontEnd, Top<UISkinSelector>()->selectedName->GetNode()->Parent());
    // An empty rectangle overlaps nothing and would let the check below pass without testing
    // anything. Counting the buttons guards in the same way against a button that is not there.
    ASSERT_FALSE(panel.IsEmpty());
    int buttons = 0;
    for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
      if (seen.node->Name() != "addSkinItem") continue;
      ++buttons;
      EXPECT_FALSE(seen.place.Overlaps(panel))
          << "the items' button on the chosen look's panel at " << width << "x" << height;
    }
    EXPECT_EQ(buttons, 1) << width << "x" << height;
  }
  Screen::SetSize(540, 960);
  Settle();

  user->SkinItems = {Util::DeserializeJson<SkinItemInfo>(R"({"SkinType": "Skin1", "Items": []})")};
  buy("addSkinItem", {{"ErrNo", "0"}, {"ItemType", "Duck"}});
  EXPECT_EQ(offline->calls.Last().function, "BuyUISkinItem");
  EXPECT_TRUE(hub->heard.Contains("NewUserInfoReceived UISkinSelector"));
}

// A purchase whose answer names no rewards is announced at once. Before, the skin's screen read the rewards as a list
// that was not there: the error left the new skin unannounced and the player's data not fetched again.
TEST_F(SkinTest, APurchaseWhoseAnswerNamesNoRewardsIsAnnouncedAtOnce) {
  OpenSelector(1);
  driver->Tap("buyBtn");
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  // The reply has no Rewards key at all, which differs from the empty list in the next test.
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}}});
  Settle();
  EXPECT_TRUE(hub->heard.Contains("UISkinAdded UISkinSelector 1"));
  EXPECT_TRUE(hub->heard.Contains("NewUserInfoReceived UISkinSelector"));
  EXPECT_FALSE(Top<RewardPopUp>());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

TEST_F(SkinTest, AReplyThatComesAfterTheScreenHasGoneDoesNoHarm) {
  const auto selector = OpenSelector(1);
  selector->BuyUISkin();
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  // Closes the screen while the purchase is still unanswered. The ASSERT below makes sure that it
  // is gone before the reply comes, since otherwise the late reply would not be tested.
  selector->Close();
  driver->Wait(2);
  ASSERT_FALSE(selector);
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"Rewards", List<Value>{}}}});
  Settle();
  EXPECT_TRUE(hub->GetPopups().Empty());  // the wait box too has gone
}

// An item whose purchase is answered once the screen has gone is still shown over the hub, and the hub hears of it.
TEST_F(SkinTest, AnItemBoughtAsTheScreenClosesIsStillShownAndTold) {
  tables.UISkin[1]->SkinItems.Add(New<UISkinItemInfo>());
  tables.UISkin[1]->SkinItems.Last()->Type = "Duck";
  tables.UISkin[1]->SkinItems.Last()->Cash = 300;
  user->UISkinList.Add(1);
  const auto selector = OpenSelector(1);
  driver->Tap("addSkinItem");
  driver->WaitFor("\"Yes\"");
  driver->Tap("\"Yes\"");
  ASSERT_EQ(offline->calls.Last().function, "BuyUISkinItem");
  selector->Close();
  driver->Wait(2);
  ASSERT_FALSE(selector);
  // Forgets what was sent while the screen closed, so that the message checked below must have
  // come after the reply.
  hub->heard.Clear();
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"ItemType", "Duck"}}});
  Settle();
  ASSERT_TRUE(Top<RewardPopUp>());
  EXPECT_EQ(Top<RewardPopUp>()->Tiles().Count(), 1);
  driver->Back();
  Settle();
  EXPECT_TRUE(hub->heard.Contains("NewUserInfoReceived UISkinSelector")) << Text::Join(hub->heard, ", ");
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

TEST_F(SkinTest, StorePricesOfTheTwoPartsAreAddedUp) {
  tables.UISkin[2]->MarketItemID = "skin";
  tables.MasterCardBack[1]->MarketItemID = "back";
  tables.UISkinSet[0]->MarketItemID = "set";
  hub->storePrices = {{"skin", "$4.99"}, {"back", "$1,000.00"}, {"set", "$999.99"}};
  Open<UISkinSelector>("UISkinSelector", [&](auto screen) { screen->ApplyBuyMode(user, {tables.UISkin[2]}); });
  driver->Wait(1.5f);
  driver->Expect("buyBtn_IAP", "$4.99");
  Shot("skin-buy-mode");
  driver->Tap("buyBtn_IAP");
  driver->WaitFor("setBuyBtn_IAP");
  driver->Expect("oriPrice_IAP", "$1,004.99");
  Shot("skin-set-store");
  driver->Tap("setBuyBtn_IAP");
  // The hub is given the set's own store id, not those of its two parts.
  EXPECT_EQ(hub->heard.Last(), "PurchaseProduct UISkinSetPopup set");
}

TEST_F(SkinTest, ACardBackOnSaleCountsDownToTheEndOfItsDiscount) {
  const Ref<MasterCardBack> back = tables.MasterCardBack[1];
  back->DiscountRatio = 0.3f;
  back->EndDiscountDate.date = Util::GetServerTime().AddDays(2);
  const auto list = Show<UIList>(R"(<Row component="UIList" gap="30"><Use template="Skins/CardBackRow"/></Row>)");
  list->Apply(List<int>{0, 1});
  const auto rows = list->GetAllItems<UIListItemCardBack>();
  for (const auto& row : rows) row->UpdateUserInfo(user, 0);
  Settle();
  Shot("card-backs");
  // Card back 0 is in use and not on sale. Card back 1 is not owned, hence grey, and its ratio of
  // 0.3 reads as -30%.
  EXPECT_TRUE(rows[0]->usingMark->IsActive() && !rows[0]->timerObj->IsActive());
  EXPECT_TRUE(rows[1]->timerObj->IsActive() && rows[1]->textureGrayscale->IsActive());
  EXPECT_EQ(rows[1]->discount->GetText(), "-30%");
  Util::SetServerTime(DateTime::UtcNow().AddDays(3));
  driver->Wait(1.1f);
  EXPECT_FALSE(rows[1]->timerObj->IsActive());
}

// Skin 2 is lent by two running grants of its sets, the longer one announced after a shorter one for the same set.
TEST_F(SkinTest, ALentSkinOnSaleCountsDownToItsLongestGrant) {
  // Set 1 pairs skin 2 as set 0 does, so a grant of either one lends that skin.
  tables.UISkinSet.Add(New<MasterUISkinSet>());
  tables.UISkinSet[1]->ID = 1;
  tables.UISkinSet[1]->UISkinID = 2;
  user->AdditionalUISkinList.Add(2);
  // The events end after 5, 4 and 9 days. Taking the first event, or the first for set 0, would
  // end the countdown too early.
  for (auto [set, days] : {std::pair{1, 5}, {0, 4}, {0, 9}}) {
    RunEvent("AddAdditionalUISkinSet", set);
    services.running.Last()->EndDate.date = Util::GetServerTime().AddDays(days);
  }
  const auto list = Show<UIList>(R"(<Row component="UIList" gap="30"><Use template="Skins/SkinRow"/></Row>)");
  list->Apply(List<int>{2});
  const Handle<UIListItemUISkin> row = list->GetAllItems<UIListItemUISkin>().First();
  row->UpdateUserInfo(user, 0);
  Settle();
  // A lent skin is drawn in colour and without its discount, although the sale still runs; the
  // timer counts the loan instead.
  EXPECT_FALSE(row->textureGrayscale->IsActive() || row->discount->IsActive());
  EXPECT_TRUE(row->waveText->IsActive() && row->timerObj->IsActive());
  // By day 8 the discount and the grants of 4 and 5 days are over, and the 9-day grant alone keeps
  // the timer up. By day 10 that has ended too.
  Util::SetServerTime(DateTime::UtcNow().AddDays(8));
  driver->Wait(1.1f);
  EXPECT_TRUE(row->timerObj->IsActive());
  Util::SetServerTime(DateTime::UtcNow().AddDays(10));
  driver->Wait(1.1f);
  EXPECT_FALSE(row->timerObj->IsActive());
}

TEST(StorePrices, AreReadWhole) {
  // The comma parts thousands, so $1,000.00 is 1000 and not 1. Text around the number is skipped,
  // a leading minus counts, and a text without digits gives 0.
  for (auto [text, amount] :
       {std::pair{"$4.99", 4.99}, {"$1,000.00", 1000}, {"12,000 won", 12000}, {"-2.5", -2.5}, {"Free", 0}}) {
    EXPECT_DOUBLE_EQ(ReadStorePrice(text), amount) << text;
  }
}

// Both carousels open on the row asked for, else on the first that the player could buy, else on the worn one.
TEST(CosmeticCarousel, OpensOnTheAskedThenTheFirstBuyableThenTheWornRow) {
  const List<int> ids{4, 2, 1, 7};
  const List<int> owned{4, 2};
  // An asked of -1 means that no row was asked for. The expected row is a place in ids counted
  // from 0, so id 4 is row 0 and id 7 is row 3.
  struct Case {
    List<int> offered;
    int asked, worn, row;
  };
  // Asking for 9, which is not in the carousel, lands on the worn id 2 in row 1 and not on the
  // buyable id 1 in row 2: a failed request skips the search for something to buy. With neither a
  // buyable nor a worn row the result is 0.
  for (const auto& [offered, asked, worn, row] : {
           Case{{4, 2, 1, 7}, -1, 2, 2},                              // the first not owned
           Case{{4, 2, 1, 7}, 7, 2, 3}, Case{{4, 2, 1, 7}, 9, 2, 1},  // asked for one that is not in the carousel
           Case{{4, 2}, -1, 2, 1},                                    // nothing to buy
           Case{{4, 2}, -1, 9, 0},                                    // nor a worn one among them
       }) {
    EXPECT_EQ(CosmeticSelector::OpeningRow(ids, owned, offered, asked, worn), row) << asked << " " << worn;
  }
}

}  // namespace
