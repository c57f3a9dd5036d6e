/*
 * Drives the hub's home screen, its card table and the player profile with injected touches and
 * stepped engine time, then checks the node tree, labels, popups and the messages the hub heard.
 * Most tests go through OpenHome, which loads the table scene, shows the menu on it and lets both
 * come to rest. A test that needs special player or master data usually sets it up before that
 * call, because opening reads it. Cards move between the pile (deckRoot) and the table
 * (fieldRoot), so child counts are the main evidence. Master tables, clock, achievement counts and
 * the informal battle hook are shared beyond a single test, and several tests put back what they
 * changed.
 */
#include "app/hub/home/card_on_table.h"
#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/home/table_props.h"
#include "app/hub/home/table_water.h"
#include "app/hub/hub_fixture.h"
#include "app/hub/profile/user_profile_viewer.h"
#include "app/hub/top_bar.h"
#include "app/tutorial/tutorial_system.h"
#include "base/cloning.h"
#include "base/scope_exit.h"
#include "battle/model/card_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/informal_start.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/meta/achievement_manager.h"
#include "platform/device/preferences.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/informal_battle.h"
#include "ui/framework/motion/ui_anim.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/skins/skin_rows.h"
#include "ui/framework/skins/ui_skin.h"
#include "ui/framework/skins/ui_skin_selector.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_back.h"
#include "ui/widgets/cards/card_illustration.h"
#include "ui/widgets/star_count_viewer.h"

namespace {

// Fixture for tests on an open home. Both handles are filled by OpenHome, so a test calls it
// before it uses home, table, PointOf or Press.
class HomeTest : public ScreenTest {
 protected:
  void OpenHome() {
    hub->GetInChildren<Plate>()->SetActive(false);
    // The table scene comes before the menu, so that MainCardTable::Instance refers to a loaded
    // table when it is read below and the menu has one to work with.
    Scenes::LoadText(R"(<Scene name="Table"><Use template="Home/Table"/></Scene>)");
    home = Show<MyHomeMenuController>(R"(<Use template="Home/Menu"/>)");
    table = MainCardTable::Instance;
    home->Init(user);
    home->Open(hub);
    // The tests count the pile's cards exactly, so no card may leave it except through their own
    // taps.
    table->StopAutoShoot();
    Settle();
  }
  // Gives the screen point over which a node lies, for use with Press. The offset is added along
  // the world's axes, so it does not turn with the node, and the depth that WorldToScreen returns
  // is dropped.
  Vec2 PointOf(const Handle<Node>& node, Vec3 offset = {}) {
    return table->cam->WorldToScreen(node->WorldPosition() + offset).XY();
  }
  // Sends three pointer samples, 0.05 s apart: down at the start, still down at the end, then
  // released there. With equal points this is a tap, otherwise a drag. The engine steps after each
  // sample so that the table sees them in separate updates.
  void Press(Vec2 from, Vec2 to) {
    for (auto [point, down] : {std::pair{from, true}, {to, true}, {to, false}}) {
      Input::InjectPointer(point, down);
      engine->StepFor(0.05f);
    }
  }

  Handle<MyHomeMenuController> home;
  Handle<MainCardTable> table;
};

TEST_F(HomeTest, EachTapFlicksTheTopCardAndGatheringBringsAllBack) {
  // The fixture's player has a single deck, so a remembered index of 9 points past the list. The
  // home has to open on deck 0 instead.
  Preferences::SetInt("CACHED_BATTLE_SETTING_INDEX", 9);
  OpenHome();
  EXPECT_EQ(home->curBattleSettingIndex, 0);
  // The collider is as thick as the pile: 0.27 fits 27 cards at 0.01 each. The same spacing puts
  // the top card at -0.26 once the cards are gathered, 26 steps above the lowest.
  EXPECT_FLOAT_EQ(table->deckCollider->size.z, 0.27f);
  Shot("home-pile");

  for (int taken = 1; taken <= 12; ++taken) {
    const Handle<Node> top = table->deckRoot->Child(0);
    // The spot is 0.33 away from the card's middle, turned by a different angle for each tap, so
    // the flicks do not all start from the same place.
    const Vec2 corner = PointOf(top, Quat::FromAxisAngle({0, 1, 0}, taken * 100) * Vec3{0.33f, 0, 0});
    Press(corner, corner);
    engine->StepFor(1);
    // Child 0 is the top of the pile, so it is looked up afresh in each round. After the first tap
    // 26 cards are left, after the twelfth 15. The asserts end the test at the first tap that
    // moves no card, since later rounds would then tap the wrong one.
    ASSERT_EQ(top->Parent(), table->fieldRoot);
    ASSERT_EQ(table->deckRoot->ChildCount(), 27 - taken);
  }
  // The last card was flicked just a second ago, so the cards get more time to come to rest before
  // their places are checked.
  engine->StepFor(2);
  for (Handle<Node> card : table->fieldRoot->Children()) {
    // Up from the table is negative z, so a clearly positive z means that a card has passed
    // through the wood.
    EXPECT_LT(card->LocalPosition().z, 0.05f) << "fell through the table";
    EXPECT_LT(std::abs(card->LocalPosition().x), 2.5f);
  }
  Shot("home-flicked");

  table->GoToDeck(false);
  engine->StepFor(2);
  ASSERT_EQ(table->deckRoot->ChildCount(), 27);
  EXPECT_NEAR(table->deckRoot->Child(0)->LocalPosition().z, -0.26f, 1e-4f);
  for (const Handle<Node>& card : table->deckRoot->Children()) {
    EXPECT_FALSE(card->Get<CardOnTable>()->frontSide->IsActive()) << "a card lifted off the table lies as the pile's";
  }
  table->GoAround();
  engine->StepFor(3);
  // Going round ends with the pile whole again and no movement pending. A routine that was still
  // running could take cards out of a pile that counts as complete.
  EXPECT_EQ(table->deckRoot->ChildCount(), 27);
  EXPECT_FALSE(table->IsRunningCardMoveRoutine() || table->IsCardMoving());
}

TEST_F(HomeTest, InTheLineUpATapOpensACardAndASwipeTurnsThePage) {
  OpenHome();
  List<int> opened;
  table->onCardClick = [&](int slot, Handle<Node>) { opened.Add(slot); };
  // Marking the card in slot 13 as new lets the test find it on the table by its blink, and gives
  // a known slot number to expect from the click.
  user->NotiData->NewCards.Add(user->GetCardInfo(user->BattleSetting[0]->CardList[13]));
  table->SetEditMode(true);
  table->UpdateCardUI(user, 0, user->BattleSetting[0]->CardList, user->BattleSetting[0]->MythCard, {});
  engine->StepFor(2);
  Shot("home-line-up");
  for (const Handle<CardOnTable>& card : table->GetAllCards()) {
    EXPECT_TRUE(card->frontSide->IsActive()) << "a card come from the pile shows its back in the line-up";
  }

  // Exactly one card may blink. The assert also guards marked[0] below, which would be out of
  // range if none did.
  const auto marked = table->GetAllCards().Where([](const auto& card) { return card->newBlink->IsActive(); });
  ASSERT_EQ(marked.Count(), 1);
  const Vec2 point = PointOf(marked[0]->GetNode());
  // The limit between a tap and a drag lies between these two presses: a 39 pixel slip still opens
  // the card, 41 pixels no longer does. That is why 13 is in the list once and not twice.
  Press(point, point + Vec2{0, 39});
  Press(point, point + Vec2{0, 41});
  EXPECT_EQ(opened, List<int>{13});
  // A drag of 320 pixels to the right, well past the tap limit, turns the line-up to page 2
  // instead of opening a card.
  Press(point - Vec2{100, 0}, point + Vec2{220, 0});
  EXPECT_EQ(table->dragCard->selected, 2);
}

TEST_F(HomeTest, TheMythCardComesAndGoesWithTheDeck) {
  OpenHome();
  const Ref<BattleSetting> deck = user->BattleSetting[0];
  const Ref<CardInfo> myth = Clone(user->allCards[0]);
  // The clone needs an ID of its own, because the deck names its myth card by ID and the card it
  // was cloned from stays in the player's list.
  myth->ID = 99;
  myth->MasterCardID = 54;  // a myth hero
  // The rest of the test means something only if the master data really gives this card the myth
  // tier, so that is checked first.
  ASSERT_EQ(myth->tier(), CardOnTable::kMythTier);
  user->allCards.Add(myth);
  deck->MythCard = myth->ID;
  home->UpdateUserInfo(user);
  // The same player is applied twice on purpose. The myth card joins the 27 others once, so the
  // pile holds 28 and not 29.
  home->UpdateUserInfo(user);
  EXPECT_EQ(table->deckRoot->ChildCount(), 28);
  // An ID of -1 stands for a deck without a myth card. Applying the deck then has to take the card
  // out of the pile and hide its illustration as well.
  deck->MythCard = -1;
  home->ApplyBattleSetting(deck);
  Settle();
  EXPECT_EQ(table->deckRoot->ChildCount(), 27);
  EXPECT_FALSE(table->mythCardIllustration->IsActive());
}

TEST_F(HomeTest, OnlyAChangedCardIsBakedAgain) {
  OpenHome();
  // Places and sizes are fractions of a 2048 pixel texture. The 1021 of slot 27 fits cells of 253
  // by 338 pixels that are 2 pixels apart: 4 * 255 + 1 across and 3 * 340 + 1 along the other
  // axis.
  EXPECT_EQ(CardTextureBakery::GetOffset(27), (Vec2{1021, 1021} / 2048));
  EXPECT_EQ(CardTextureBakery::GetScale(), (Vec2{253, 338} / 2048));
  const Ref<CardInfo> card = user->GetCardInfo(user->BattleSetting[0]->CardList[3]);
  table->cardTextureBakery->UpdateCapture(card);
  EXPECT_FALSE(table->cardTextureBakery->IsCaptureDue());
  // The same object is handed over before and after the change, so the bakery cannot tell by
  // identity that the card is different. It has to compare against values kept from the last bake.
  card->Plus += 1;
  table->cardTextureBakery->UpdateCapture(card);
  EXPECT_TRUE(table->cardTextureBakery->IsCaptureDue());
}

TEST_F(HomeTest, AGivenSkinIsNewOnceUntilItIsTouched) {
  // Set before the home opens, since opening is what puts the skin on the list of new ones.
  user->AdditionalUISkinList = {4};
  OpenHome();
  EXPECT_EQ(user->NotiData->NewUISkin, List<int>{4});
  const int badges = home->GetNotiCount();
  // Touching the skin takes exactly one off the badge count. The comparison is with the count just
  // before, so other badges the home may show do not matter.
  home->OnMessage(nullptr, EPopupMsg::NewUISkinTouched, {4});
  EXPECT_EQ(home->GetNotiCount(), badges - 1);
}

TEST_F(HomeTest, ASecondTapOnTheShopOrTheSummonsOpensNothingMoreWhileTheFirstLoads) {
  OpenHome();
  // Pairs each opening method with the name of the popup it brings up. Both calls are made before
  // Settle, so the second one arrives while the first popup is still on its way, and one popup
  // must come of the two.
  for (auto [open, scene] : {std::pair{&MyHomeMenuController::OpenShopMenu, "ShopMenu"},
                             std::pair{&MyHomeMenuController::OpenGachaMenu, "GachaMenu"}}) {
    ((*home).*open)();
    ((*home).*open)();
    Settle();
    const auto named = [&](const Handle<IPopup>& screen) { return screen && screen->GetName() == scene; };
    EXPECT_EQ(hub->GetPopups().Count(named), 1) << scene;
    // The popups are closed before the next pair is tried, so that the summons menu is opened from
    // the bare home too.
    for (const Handle<IPopup>& screen : hub->GetPopups().Where(named)) screen->Close();
    Settle();
  }
}

TEST_F(HomeTest, TheCardBooksMaterialsComeToTheTopBarOnceTheBookStands) {
  OpenHome();
  const auto topBar = [](const std::string& line) { return line.starts_with("TopBarExtra "); };
  home->OpenCardBook();
  EXPECT_FALSE(hub->heard.Any(topBar)) << "the materials wait for the book";
  Settle();
  ASSERT_TRUE(Top<CardBook>());
  // The lists heard and heardParams run side by side, so the index of a message also finds its
  // parameters: first whether the materials are shown, then the list of the six of them.
  const int shown = hub->heard.FindIndex(topBar);
  ASSERT_GE(shown, 0) << Text::Join(hub->heard, ", ");
  EXPECT_EQ(hub->heardParams[shown][0], Value(true));
  EXPECT_EQ(hub->heardParams[shown][1].AsList().Count(), 6);
  Top<CardBook>()->Close();
  Settle();
  // Closing the book must send the message again with False. The last one counts, because it
  // decides what the top bar is left with.
  EXPECT_EQ(hub->heard.Where(topBar).Last(), "TopBarExtra - False") << Text::Join(hub->heard, ", ");
}

TEST_F(HomeTest, ASkinPreviewGathersTheCards) {
  OpenHome();
  const Vec2 top = PointOf(table->deckRoot->Child(0));
  // One card is flicked off first, so the 27 found after the preview begins prove that it was
  // gathered and not merely that the pile was never touched.
  Press(top, top);
  engine->StepFor(1);
  ASSERT_EQ(table->deckRoot->ChildCount(), 26);
  driver->Tap("skins");
  driver->Wait(1.5f);
  Shot("home-skins");
  Top<UISkinSelector>()->Preview();
  driver->Wait(1);
  EXPECT_EQ(table->deckRoot->ChildCount(), 27);
  Shot("home-skin-preview");

  // The preview battle comes back to the preview on the table.
  InformalBattle::Install(&StartInformalBattle);
  driver->Tap("battle");
  driver->Wait(6);
  const auto battle = Top<GameView>();
  ASSERT_TRUE(battle);
  Shot("home-skin-preview-battle");
  battle->Quit();
  driver->Wait(1.5f);
  // The handle turns false once the battle's view is gone, so this shows that quitting took the
  // screen down and did not just hide it.
  EXPECT_FALSE(battle);
  EXPECT_TRUE(driver->IsVisible("endPreview"));
  EXPECT_EQ(table->deckRoot->ChildCount(), 27);
  // The hook is shared beyond this test, so it is emptied again at the end.
  InformalBattle::Install({});
}

TEST_F(HomeTest, ASkinSetIsPreviewedOnTheTableWithItsCardBackAndTheOfferComesBack) {
  // These tables are shared, and the skin, the card back and the set have to be in them before the
  // home and its skin selector are opened. Name and image are borrowed from existing records so
  // that there is something to show.
  MasterTable& tables = MasterTable::Instance();
  const auto skin = New<MasterUISkin>();
  skin->ID = 5;
  skin->Enabled = true;
  skin->Name = tables.UISkin[4]->Name;
  skin->Img = tables.UISkin[4]->Img;
  skin->Price = New<GeneralReward>("Cash", 300);
  tables.UISkin.Add(skin);
  const auto back = New<MasterCardBack>();
  back->ID = 1;
  back->Enabled = true;
  back->Name = tables.MasterCardBack[0]->Name;
  back->Img = "card_back_plate";
  back->Price = New<GeneralReward>("Cash", 80);
  // The list is cut down to the existing first card back and the new one, so the record with ID 1
  // also stands at index 1.
  tables.MasterCardBack = {tables.MasterCardBack[0], back};
  const auto set = New<MasterUISkinSet>();
  set->Enabled = true;
  set->UISkinID = 5;
  set->CardBackID = 1;
  // The set costs 340, against 300 for the skin and 80 for the card back bought apart, which is 40
  // less.
  set->Price = New<GeneralReward>("Cash", 340);
  tables.UISkinSet = {set};
  OpenHome();
  driver->Tap("skins");
  driver->Wait(1.5f);
  // The new skin was added at the end of the table, and its item is expected last in the selector.
  // It has to be in the centre for the buy button to offer the set that it belongs to.
  Top<UISkinSelector>()->SetCenter(Top<UISkinSelector>()->skinPopList->GetAllItems<UIListItemUISkin>().Last());
  driver->Wait(1);
  driver->Tap("buyBtn");
  driver->WaitFor("previewSet");
  driver->Tap("previewSet");
  driver->Wait(1.5f);
  EXPECT_FALSE(driver->IsVisible("setBuyBtn"));
  // The bakery must draw with the set's card back during the preview. The check after the back key
  // looks at the same texture to see that the player's own has returned.
  EXPECT_EQ(table->cardTextureBakery->cardBackForCapture->texture->GetTexture()->Name(), "card_back_plate");
  Shot("home-skin-set-preview");

  InformalBattle::Install(&StartInformalBattle);
  driver->Tap("battle");
  driver->Wait(3);
  const auto battle = Top<GameView>();
  ASSERT_TRUE(battle);
  // The battle has to know that it previews a set, and to carry the set's card back, since the
  // player does not own either part.
  EXPECT_EQ(battle->master->battleOrigin->Mod, "SkinSetPreview");
  EXPECT_EQ(battle->master->User()->CardBackID, 1);
  battle->Quit();
  driver->Wait(1.5f);
  EXPECT_FALSE(battle);
  InformalBattle::Install({});

  driver->Back();
  driver->Wait(1);
  EXPECT_TRUE(driver->IsVisible("setBuyBtn")) << "the back key ends the preview and brings the offer back";
  EXPECT_EQ(table->cardTextureBakery->cardBackForCapture->texture->GetTexture()->Name(), "card_back");
}

TEST_F(HomeTest, TheDeckBarsFourPartsFadeInWhenTheHomeFirstShows) {
  OpenHome();
  const Handle<UIDeckInfoBar> bar = home->GetInChildren<UIDeckInfoBar>();
  ASSERT_TRUE(bar);
  for (const Handle<UIAnimShowHide>& part : {bar->uiDeckIcon, bar->uiDeckName, bar->uiDeckStat, bar->uiBtnOptions}) {
    ASSERT_TRUE(part) << "every part of the bar is in the scene";
    EXPECT_FLOAT_EQ(part->Get<Widget>()->GetAlpha(), 1) << part->GetNode()->Name();
    EXPECT_TRUE(part->IsActiveInScene());
  }
  EXPECT_FALSE(bar->onAnimate());
  Shot("home-deck-bar");

  // Hidden, the parts fade out and are put away; shown again, they fade back from where they are.
  Handle<UIAnimShowHide> name = bar->uiDeckName;
  bar->Show(false);
  engine->StepFor(0.125f);
  // A quarter to three quarters of the way would do here. The wide bounds only make sure that the
  // fade is under way, so that the next call turns it round in the middle.
  const float halfWay = name->Get<Widget>()->GetAlpha();
  EXPECT_GT(halfWay, 0.2f);
  EXPECT_LT(halfWay, 0.8f);
  bar->Show(true);
  engine->StepFor(0.05f);
  // After just 0.05 s the part must already be more opaque than when it was turned round. A fade
  // that started over from 0 would be below that value.
  EXPECT_GT(name->Get<Widget>()->GetAlpha(), halfWay);
  Settle();
  EXPECT_FLOAT_EQ(name->Get<Widget>()->GetAlpha(), 1);
  // This runs the hiding as a routine to its end. A part that is merely transparent would still be
  // active in the scene, so the check is on activity and not on alpha.
  bar->StartRoutine(bar->IHide());
  Settle();
  EXPECT_FALSE(name->IsActiveInScene());
}

TEST_F(HomeTest, TheDeckIsRenamedOnTheServer) {
  // The rename goes through the server, so the connection has to stand before the home opens.
  Connect();
  OpenHome();
  driver->Tap("rename");
  Input::InjectText("Embers");
  Input::InjectKey(Key::Enter);
  Settle();
  // The new name must reach the player's data and the label on the table, and the input field must
  // go away after Enter.
  EXPECT_EQ(user->BattleSetting[0]->CardDeckName, "Embers");
  EXPECT_EQ(table->deckName->GetText(), "Embers");
  EXPECT_FALSE(home->battleSettingNameInput->IsActive());
}

TEST_F(HomeTest, SummonsAndDiamonds) {
  OpenHome();
  for (auto [amount, bodies] : {std::pair{100, 98}, {350, 315}, {1000, 715}, {3500, 0}}) {
    // The counts fit amount * (1 - amount / 3500), rounded up. For 100 that is 97.1 and so 98, for
    // 1000 it is 714.3 and so 715, and at 3500 nothing is left.
    EXPECT_EQ(table->DiaExchange(amount), bodies);
  }
  const Handle<TableSummonEffects> effects = table->gachaHelper;
  MasterTable::Const()->GachaEffectChangeChance = {{"2", 0.3}, {"3", 0.7}};
  // The chances are 0.3 and 0.7. A roll of 0.25 falls within the first and gives a change effect,
  // while 0.5 lies beyond it and gives the effect of tier 3 itself. The first argument chooses
  // between the forms: 1 takes the single effect, 10 the multiple one.
  EXPECT_EQ(effects->ChooseEffect(1, 3, 0.25), effects->legendChangeEffect[0]->singleEffect);
  EXPECT_EQ(effects->ChooseEffect(10, 3, 0.5), effects->effectByTier[3]->multiEffect);

  home->ShowGachaReadyEff(1, List<Ref<MasterCard>>{user->allCards[0]->GetMasterCard()});
  table->StartRoutine(effects->SummonStart(1, 3));
  bool ended = false;
  // The sprinkle runs beside the summon's own routine, and its callback is how the test learns
  // that it came to an end. For an amount as small as 25 the formula above takes nothing off, so
  // 25 bodies are expected on the table.
  table->StartRoutine(table->Diamondsprinkle({Dict{{"Cash", 25}}}, hub, {}, [&] { ended = true; }));
  engine->StepFor(1.4f);
  Shot("home-summon");
  EXPECT_EQ(table->diamondRoot->ChildCount(), 25);
  engine->StepFor(4);
  // A reward popup may be on top by now. It is closed so that it does not hold up the end of the
  // sprinkle.
  if (!hub->GetPopups().Empty() && hub->GetTop()->GetName() == "RewardPopup") hub->GetTop()->Close();
  Settle();
  EXPECT_TRUE(ended);
}

// The summon's cards take turns on the table every 3 s, the first 0.7 s after the summon is ready. Made ready again,
// the card already due still comes at its time, and the 0.7 s one then comes no more.
TEST_F(HomeTest, TheReadySummonsCardsTakeTurnsAndAReadyAgainKeepsTheCardAlreadyDue) {
  OpenHome();
  const Handle<Node> shown = table->gachaHelper->readyCharRoot->GetNode();
  List<Ref<MasterCard>> cards;
  for (int i = 0; i < 3; ++i) cards.Add(user->allCards[i]->GetMasterCard());
  // When each card came, in tenths of a second since the summon was first ready.
  List<int> came;
  int tenths = 0;
  Handle<Node> latest;
  // Notes the time whenever the last child is active and is not the one seen before, which is how
  // a new card shows itself. Time moves in steps of 0.1 s, so an arrival is known to within a
  // tenth, and the checks below allow for one.
  const auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      engine->StepFor(0.1f);
      ++tenths;
      const List<Handle<Node>> children = shown->Children();
      if (!children.Empty() && children.Last() != latest && children.Last()->IsActive()) {
        latest = children.Last();
        came.Add(tenths);
      }
    }
  };
  home->ShowGachaReadyEff(1, cards);
  run(35);
  // No new cards are given, just the call to be ready again. A fresh start would bring a card at
  // 3.5 + 0.7 = 4.2 s. Keeping to the old beat brings them at 3.7 s and 6.7 s, both before this
  // run ends at 7 s.
  home->ShowGachaReadyEff(-1, std::nullopt);  // at 3.5 s, with the next card due at 3.7 s
  run(35);
  ASSERT_EQ(came.Count(), 3) << "0.7 s, 3.7 s and 6.7 s; not 4.2 s";
  EXPECT_NEAR(came[0], 7, 1);
  EXPECT_NEAR(came[1], 37, 1);
  EXPECT_NEAR(came[2], 67, 1);
  home->HideGachaReadyEff(true);
  // The next card would have been due at 9.7 s. This run goes on to 10.5 s, so a turn that was
  // still alive would be noticed.
  run(35);
  EXPECT_EQ(came.Count(), 3) << "hidden, no card comes";
}

TEST_F(HomeTest, AToyFloatsAndFleesFromATapOnTheWater) {
  OpenHome();
  const Handle<Node> pool = Resources::Spawn("Home/Pool", table);
  const Handle<Node> toy = pool->FindDeep("buoy");
  engine->StepFor(3);
  Shot("home-pool");
  // Up is negative z, so the toy must stay more than 0.15 above the level of the table to count as
  // floating.
  EXPECT_LT(toy->LocalPosition().z, -0.15f) << "sank";
  EXPECT_FALSE(table->overrideDiamondDownSound.Empty());

  // The toy is brought to a stop first, so that the movement measured below comes from the tap and
  // not from its drift.
  toy->Get<RigidBody>()->velocity = {};
  pool->GetInChildren<WaterForCardTable>()->splashForceFactor = 20;
  const float before = toy->LocalPosition().x;
  // The tap lands 0.4 to the left of the toy, so the push has to carry it to the right, towards
  // greater x.
  const Vec2 beside = PointOf(toy, {-0.4f, 0, 0});
  Press(beside, beside);
  Settle();
  EXPECT_GT(toy->LocalPosition().x, before + 0.1f);
  pool->SetActive(false);
  // The pool lends the table its own sound for falling diamonds while it is active, and must take
  // it back when it is switched off.
  EXPECT_TRUE(table->overrideDiamondDownSound.Empty());
}

// A toy that the table's look drops later is pushed by a tap on the water too: the spawner tells the water of it.
TEST_F(HomeTest, AToyDroppedLaterFleesFromATapOnTheWaterToo) {
  OpenHome();
  Resources::AddTemplateSource([](std::string_view path) -> std::optional<std::string> {
    // Every other path is declined, so the templates that the rest of the scene uses are still
    // found elsewhere.
    if (path != "Test/LatePool") return std::nullopt;
    // The water's box reaches from its surface at z -0.35 down to the table at 0, and toys start
    // at -0.4, just above the surface. The buoy under itemPrefabRoot is the model for the toys,
    // not the toy that gets dropped.
    return R"(<Template><Node layer="ObjectOnTable">
      <WaterForCardTable name="water" pos="0 0.9 -0.35" waterSplashEff="#splash" floatingObjectsRoot="#toys"
                         splashForceFactor="20">
        <With class="RigidBody" isKinematic="true"/>
        <With class="BoxCollider" size="5 6.2 0.35" center="0 0 0.175" isTrigger="true"/>
        <Node name="splash" active="false"/>
      </WaterForCardTable>
      <SkinItemController name="toys" skinType="Skin1">
        <Node id="itemPrefabRoot">
          <FloatingObject name="buoy" water="#water" sounds="Sound/drop">
            <With class="RigidBody" drag="2" angularDrag="2"/>
            <With class="BoxCollider" size="0.3 0.3 0.2"/>
          </FloatingObject>
        </Node>
        <Node id="spawnPos" pos="1.2 2 -0.4"/>
      </SkinItemController></Node></Template>)";
  });
  const Handle<Node> pool = Resources::Spawn("Test/LatePool", table);
  ASSERT_TRUE(pool);
  // The player gets the item after the pool was spawned, so the water cannot have found the toy at
  // its own start. The skin type must match the controller's, and the item's name that of the
  // model.
  user->SkinItems = {New<SkinItemInfo>()};
  user->SkinItems[0]->SkinType = "Skin1";
  user->SkinItems[0]->Items = {"buoy"};
  engine->StepFrames(95);
  // The dropped toy is taken as the last child, behind the template's own nodes. A search for its
  // name could find the model instead.
  const Handle<Node> toy = pool->FindDeep("toys")->Children().Last();
  ASSERT_TRUE(toy->Get<FloatingObject>() && toy->IsActiveInScene());
  engine->StepFor(3);
  toy->Get<RigidBody>()->velocity = {};
  const float before = toy->LocalPosition().x;
  const Vec2 beside = PointOf(toy, {-0.4f, 0, 0});
  Press(beside, beside);
  Settle();
  EXPECT_GT(toy->LocalPosition().x, before + 0.1f);
}

TEST_F(HubTest, TheTableShowsWhileTheHomeIsOpenAndBackClosesTheProfileFirst) {
  const Handle<MainCardTable> table = MainCardTable::Instance;
  EXPECT_FALSE(table->cam->IsActive());
  driver->Tap("homeBtn");
  engine->StepFor(5);
  EXPECT_TRUE(table->cam->IsActive());
  EXPECT_EQ(table->fieldRoot->ChildCount(), 0) << "no card leaves the pile until the player flicks one";
  Shot("hub-home");

  driver->Tap("profile");
  engine->StepFor(0.5f);
  Shot("hub-profile");
  EXPECT_EQ(hub->topbar->GetAllInChildren<ProfileInfoViewer>()[10]->value->GetText(), "1");
  // The dimming behind the panel, the bottom bar's buttons included, only holds the hub back; the arrow under the
  // panel puts it away.
  Vec2 mapButton;
  // The map button is looked up while the profile lies over it, to get a point where a tap would
  // do something if the dimming let it through.
  const List<SeenWidget> seen = frontEnd->VisibleWidgets();
  for (const SeenWidget& widget : seen.Items()) {
    if (widget.node->Name() == "mapBtn") mapButton = widget.place.Center();
  }
  for (const Vec2 behind : {Vec2{4, 150}, mapButton}) {  // beside the arrow, and on the bottom bar
    const Handle<Node> dimming = frontEnd->HitTest(behind);
    // First it is made sure that the dimming is what lies under the finger. The tap that follows
    // then tests the dimming and not a bare patch of the screen.
    ASSERT_TRUE(dimming && dimming->Name() == "blocker") << (dimming ? dimming->Path() : "nothing");
    frontEnd->InjectPointer(behind, true);
    engine->StepFor(0.05f);
    frontEnd->InjectPointer(behind, false);
    engine->StepFor(0.5f);
    EXPECT_TRUE(hub->topbar->userProfileViewer->slidePanel->IsOpen()) << "a tap behind the panel leaves it";
    EXPECT_TRUE(hub->myHome->IsActive()) << "and the home under it";
  }
  driver->Tap("closeProfile");
  engine->StepFor(0.5f);
  EXPECT_FALSE(hub->topbar->userProfileViewer->slidePanel->IsOpen());
  driver->Tap("profile");
  engine->StepFor(0.5f);
  // The back key works from the top down: the first press puts away the profile and leaves the
  // home, the second closes the home, and the table's camera goes off with it.
  hub->OnBack();
  engine->StepFor(0.5f);
  EXPECT_FALSE(hub->topbar->userProfileViewer->slidePanel->IsOpen());
  EXPECT_TRUE(hub->myHome->IsActive());
  hub->OnBack();
  engine->StepFor(1);
  EXPECT_FALSE(hub->myHome->IsActive() || table->cam->IsActive());
}

// Each count of the stock stands on its own label, and the friend points turn red once they are full.
TEST_F(ScreenTest, TheProfileShowsEachCountOfTheStockOnItsLabel) {
  const auto profile = Show<UserProfileViewer>(R"(<Use template="Hub/Profile"/>)");
  const int full = 50;
  // The old limit is captured when this object is made, so it has to stand before the line that
  // overwrites it. It is put back however the test ends, a failed assert included.
  const ScopeExit restore(
      [kept = MasterTable::Const()->MaxFriendPoint] { MasterTable::Const()->MaxFriendPoint = kept; });
  MasterTable::Const()->MaxFriendPoint = full;
  // Ties each count of the player to the label that should show it, so a single loop can fill the
  // counts and another can check them.
  const struct {
    int UserInfo::* count;
    Handle<Label> UserProfileViewer::* label;
  } stock[] = {
      {&UserInfo::FireGem, &UserProfileViewer::fireGem},
      {&UserInfo::WaterGem, &UserProfileViewer::waterGem},
      {&UserInfo::EarthGem, &UserProfileViewer::earthGem},
      {&UserInfo::SuperGem, &UserProfileViewer::superGem},
      {&UserInfo::FriendPoint, &UserProfileViewer::friendPoint},
      {&UserInfo::Mileage, &UserProfileViewer::mileage},
      {&UserInfo::SoulStone, &UserProfileViewer::soulStone},
      {&UserInfo::DarkPiece, &UserProfileViewer::darkPiece},
      {&UserInfo::DiaSummonTicket, &UserProfileViewer::diaSummonTicket},
      {&UserInfo::MythSummonTicket, &UserProfileViewer::mythSummonTicket},
      {&UserInfo::LegendTicket, &UserProfileViewer::legendTicket},
      {&UserInfo::TRTicket, &UserProfileViewer::trTicket},
      {&UserInfo::TREvolveTicket, &UserProfileViewer::trEvolveTicket},
      {&UserInfo::EquipmentTicket, &UserProfileViewer::equipmentTicket},
      {&UserInfo::RuneTicket, &UserProfileViewer::runeTicket},
      {&UserInfo::SkipTicket, &UserProfileViewer::skipTicket},
      {&UserInfo::TRSkillTicket, &UserProfileViewer::trSkillTicket},
  };
  // The counts run from 101 to 117, all different, so a label wired to the wrong count shows the
  // wrong number. The friend points are then set to 49, one short of full, which is still unlike
  // the rest.
  for (int i = 0; i < std::ssize(stock); ++i) (*user).*stock[i].count = 101 + i;
  user->FriendPoint = full - 1;
  profile->Apply(user);
  for (const auto& [count, label] : stock) {
    ASSERT_TRUE((*profile).*label);
    EXPECT_EQ(((*profile).*label)->GetText(), std::to_string((*user).*count));
  }
  EXPECT_EQ(profile->friendPoint->color, (Color{1, 1, 1, 1}));
  user->FriendPoint = full;
  profile->Apply(user);
  // The colour changes on reaching the limit, not on passing it: white at 49, red at 50.
  EXPECT_EQ(profile->friendPoint->color, (Color{1, 0, 0, 1}));
}

TEST_F(ScreenTest, TheProfileKnowsOfThePopUpsThatItOpened) {
  const auto profile = Show<UserProfileViewer>(R"(<Use template="Hub/Profile"/>)");
  user->Level = 6;
  profile->Apply(user);
  profile->slidePanel->Open();
  Settle();
  Shot("profile");
  driver->Tap("comfort");
  Settle();
  Shot("comfort");
  EXPECT_TRUE(profile->ExistPopup());
  driver->Back();
  Settle();
  // The back key closes the popup, and the profile must notice that by itself, since nothing here
  // tells it.
  EXPECT_FALSE(profile->ExistPopup());
}

// The profile's battle figures are what the battles counted: each has a feat that counts its event, so that the
// attacks, the damage and the healing of play show there and not a lasting 0.
TEST_F(ScreenTest, TheProfileShowsTheAttacksDamageAndHealingThatBattlesCounted) {
  AchievementManager::Instance().SetUserInfo(user, {});
  for (int attack = 0; attack < 3; ++attack) AchievementManager::Instance().OnEvent("Attack", 1);
  // Damage is added up over events, 1200 + 345 = 1545, and shown with a separator for the
  // thousands.
  AchievementManager::Instance().OnEvent("AtkDamage", 1200);
  AchievementManager::Instance().OnEvent("AtkDamage", 345);
  AchievementManager::Instance().OnEvent("Heal", 25);
  // The profile is built after the manager has been cleared, so the counts must outlast that call.
  AchievementManager::Instance().Clear();
  const auto profile = Show<UserProfileViewer>(R"(<Use template="Hub/Profile"/>)");
  profile->Apply(user);
  Settle();
  Map<ProfileInfoViewer::Type, std::string> shown;
  // Inactive rows are searched too, because the panel has not been opened here.
  for (const Handle<ProfileInfoViewer>& row : profile->GetAllInChildren<ProfileInfoViewer>(Search::WithInactive)) {
    shown.GetOrAdd(row->type) = row->value->GetText();
  }
  using enum ProfileInfoViewer::Type;
  EXPECT_EQ(shown.GetOr(TotalAttackCount), "3");
  EXPECT_EQ(shown.GetOr(TotalDamage), "1,545");
  EXPECT_EQ(shown.GetOr(TotalHeal), "25");
  // A figure that no feat counts reads 0, not the smallest number there is.
  const Handle<ProfileInfoViewer> row = profile->GetAllInChildren<ProfileInfoViewer>(Search::WithInactive).First();
  EXPECT_EQ(row->GetValueFromAchievement("NoFeatCountsThis"), 0);
}

// The day and time of joining are the stored moment in the device's own zone, and read the same however long ago the
// server's clock was last heard: three minutes without a reply moved it three minutes back.
TEST_F(ScreenTest, TheProfileShowsTheSameJoiningTimeAtEveryLook) {
  DateTime now = DateTime(2027, 1, 4, 6, 2, 0);
  // The clock reads the local variable by reference, so changing now further down moves the time
  // for the whole program.
  Clock::SetSource([&now] { return now; });
  Clock::SetZone(TimeSpan::FromHours(1));
  Util::SetTimeZoneOffset();
  // Made after now and so destroyed before it, which keeps the clock from reading a variable that
  // is gone. The offset is worked out again last, once the zone is back to the device's own.
  const ScopeExit restore([] {
    Clock::SetZone(std::nullopt);
    Clock::SetSource({});
    Util::SetTimeZoneOffset();
  });
  user->createdAt = DateTime(2027, 1, 4, 5, 49, 30);
  const auto profile = Show<UserProfileViewer>(R"(<Use template="Hub/Profile"/>)");
  const auto joined = [&] {
    profile->Apply(user);
    Settle();
    for (const Handle<ProfileInfoViewer>& row : profile->GetAllInChildren<ProfileInfoViewer>(Search::WithInactive)) {
      if (row->type == ProfileInfoViewer::Type::CreateDate) return row->value->GetText();
    }
    // A missing row gives a text that no date equals, so the failure says what is wrong.
    return std::string("no row");
  };
  Util::SetServerTime(now);
  const std::string justHeard = joined();
  profile->slidePanel->Open();
  Settle();
  Shot("profile-joined");
  // Three minutes pass without another SetServerTime. The stored 05:49:30 is 06:49:30 in a zone
  // one hour ahead, shown without its seconds, and has to read the same at both looks.
  now = now.AddMinutes(3);
  const std::string heardLongAgo = joined();
  EXPECT_EQ(justHeard, "01/04/2027 06:49");
  EXPECT_EQ(heardLongAgo, justHeard);
}

// A player without any deck has the daily gifts shown in the plain skin, where the profile threw for want of a deck.
TEST_F(ScreenTest, APlayerWithoutDecksOpensTheDailyGifts) {
  const auto profile = Show<UserProfileViewer>(R"(<Use template="Hub/Profile"/>)");
  user->BattleSetting.Clear();
  profile->Apply(user);
  profile->ShowDailyRewardPopup();
  Settle();
  EXPECT_EQ(hub->GetTop()->GetName(), "DailyAttendance");
  Shot("daily-attendance");
  // The popup could open and still have logged errors on the way, so the list of errors must be
  // empty too.
  EXPECT_EQ(TakeErrors(), List<std::string>());
}

// The stars count the heroes' grades, and say so when touched. A player without heroes sees no stars, and one without
// transcendence no transcendence stars.
TEST_F(ScreenTest, TheProfileSaysWhatItsStarsCount) {
  const auto profile = Show<UserProfileViewer>(R"(<Use template="Hub/Profile"/>)");
  const Handle<UserStarCountViewer> stars = profile->starCountViewer;
  // Replaces the player's heroes with one for each pair of grade and transcendence grade, then
  // applies the player again. Going through Apply each time also shows that the stars recover from
  // whatever state the last set left them in.
  const auto heroes = [&](const List<std::pair<int, int>>& grades) {
    user->allCards.Clear();
    for (const auto& [grade, trGrade] : grades) {
      const Ref<CardInfo> card = New<CardInfo>();
      card->Grade = grade;
      card->TrGrade = trGrade;
      user->allCards.Add(card);
    }
    profile->Apply(user);
  };
  // Grades count from 0, so a hero has one star more than its grade: 1 + 3 + 6 = 10. A
  // transcendence grade of -1 means none, which leaves 1 + 1 = 2 for the last hero.
  heroes({{0, -1}, {2, -1}, {5, 1}});
  EXPECT_EQ(stars->starCountLB->GetText(), "10");
  EXPECT_EQ(stars->trStarCountLB->GetText(), "2");
  EXPECT_TRUE(stars->trStarCountRoot->IsActive());
  EXPECT_THAT(stars->starTooltip->TOOLTIP_STRING, testing::HasSubstr("10"));
  heroes({{0, -1}, {0, -1}});
  EXPECT_EQ(stars->starCountLB->GetText(), "2");
  EXPECT_FALSE(stars->trStarCountRoot->IsActive());
  heroes({});
  EXPECT_FALSE(stars->starCountRoot->IsActive());
  EXPECT_FALSE(stars->IsActive()) << "no stars, no widget to touch";
  EXPECT_EQ(stars->starTooltip->TOOLTIP_STRING, "");
  heroes({{1, -1}});
  EXPECT_TRUE(stars->IsActive()) << "back with the first star";
}

TEST_F(HomeTest, AnotherDeckComesRoundAndDropsOntoTheTable) {
  // The whole deck is copied, not just its reference, so reversing the list and changing the skin
  // leave the first deck as it was.
  const Ref<BattleSetting> second = CopyGraph(*user->BattleSetting[0]).Cast<BattleSetting>();
  second->CardList.Reverse();
  second->UISkinID = 2;
  user->BattleSetting.Add(second);
  OpenHome();
  const auto skinHeard = [&](int deck, int skin) {
    return hub->heard.Contains(Format("UISkinChanged MyHome {0} {1}", deck, skin));
  };
  home->OnMessage(nullptr, EPopupMsg::BattleSettingSelected, {1});
  engine->StepFor(0.4f);
  EXPECT_TRUE(home->IsChangingBattleSetting());
  // The index changes at once, while the pile is still moving. The skin message waits until the
  // deck has dropped, so the two must not be taken to change together.
  EXPECT_EQ(home->curBattleSettingIndex, 1);
  EXPECT_FALSE(skinHeard(1, 2)) << "the skin changes once the deck has dropped";
  engine->StepFor(0.5f);
  Shot("home-deck-change");
  engine->StepFor(4);
  EXPECT_FALSE(home->IsChangingBattleSetting());
  EXPECT_TRUE(skinHeard(1, 2));
  EXPECT_EQ(table->deckRoot->LocalPosition(), table->oriDeckPos);
  EXPECT_EQ(table->deckRoot->ChildCount(), 27);

  // Hiding the table cuts a change short, with the deck in place.
  home->OnMessage(nullptr, EPopupMsg::BattleSettingSelected, {0});
  engine->StepFor(1);
  home->ShowCardTable(false);
  EXPECT_FALSE(home->IsChangingBattleSetting());
  EXPECT_EQ(table->deckRoot->LocalPosition(), table->oriDeckPos);
  // A change that is cut short still has to announce its skin, otherwise the deck and the look of
  // the table would no longer match.
  EXPECT_TRUE(skinHeard(0, user->BattleSetting[0]->UISkinID));

  // So does closing the home; a change stopped with it would leave the pile in the air.
  home->ShowCardTable(true);
  home->OnMessage(nullptr, EPopupMsg::BattleSettingSelected, {1});
  engine->StepFor(0.7f);
  home->Close();
  EXPECT_FALSE(home->IsChangingBattleSetting());
  EXPECT_EQ(table->deckRoot->LocalPosition(), table->oriDeckPos);
  // Heard once from the change that ran to its end and once from the one that closing the home cut
  // short. Deck 0's message differs in its numbers and is not counted.
  EXPECT_EQ(hub->heard.Where([](const std::string& line) { return line == "UISkinChanged MyHome 1 2"; }).Count(), 2);
}

}  // namespace

// The cards of a deck lie apart on their texture and are laid out alike, so like parts of all of them are drawn in
// one call: the bake costs the driver a few calls' state, not some ten for each card.
TEST_F(HomeTest, TheDecksCardsAreBakedTogetherInAFewCalls) {
  GlDevice& device = engine->Use<FrameRenderer>().Device();
  OpenHome();
  ASSERT_TRUE(table->cardTextureBakery->IsCaptured());
  // The counters are cleared after the first bake, so they cover the second one and not the
  // opening of the home.
  device.counts = {};
  table->cardTextureBakery->OnLocalize();  // every card again
  engine->StepFor(0.1f);
  EXPECT_FALSE(table->cardTextureBakery->IsCaptureDue());
  // Some calls must have been made, or a bake that never ran would pass the limit below. Fewer
  // than 12 for 27 cards is less than one call for every two cards.
  EXPECT_GT(device.counts.drawCalls, 0);
  EXPECT_LT(device.counts.drawCalls, 12);
}

namespace {

// Finds the page that brings a slot nearest to the middle. An entry of indexes is the shift of the
// line-up for that page, so a slot at x is centred where shift + x is closest to 0: a slot at 5
// belongs to the page shifted by -5. On a tie the lower page wins.
int CentredPage(const Handle<MainCardTable>& table, int slot) {
  const float x = table->cardLineUpPos->Child(slot)->LocalPosition().x;
  int page = 0;
  for (int each = 1; each < table->dragCard->indexes.Count(); ++each) {
    if (std::abs(table->dragCard->indexes[each] + x) < std::abs(table->dragCard->indexes[page] + x)) page = each;
  }
  return page;
}

}  // namespace

// Only the page the table is turned to lies in view: a neighbour page's column must not show on the wood beside the
// mat, where the hub's side tabs stand over it, however wide the window.
TEST_F(HomeTest, EachLineUpPageShowsOnlyItsOwnCardsAndThoseOnTheMat) {
  OpenHome();
  table->SetEditMode(true);
  const Handle<Node> mat = table->skinCardOnTable->GetNode();
  const Vec3 matMiddle = mat->LocalPosition();
  constexpr float kMatHalfWidth = 2.6f, kMatHalfHeight = 3.2f;
  // A card's face and the count under it, in the card's own room.
  const Vec3 corners[] = {{-0.415f, 0.555f, 0}, {0.415f, 0.555f, 0}, {-0.415f, -0.7f, 0}, {0.415f, -0.7f, 0}};
  for (int page = 0; page < table->dragCard->indexes.Count(); ++page) {
    table->dragCard->selected = page;
    // The pages are tried in three window shapes, because a wider view reveals more of the wood
    // beside the mat. The 768 by 1024 one is the widest for its height.
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFor(2);
      for (const Handle<Node>& card : table->cardLineUpRoot->Children()) {
        if (card == table->throneRoot || !card->IsActiveInScene()) continue;
        // A card counts as seen if one corner is on the screen, but as on the mat only if all four
        // are. It may therefore lie wholly out of view or wholly on the mat, and nothing in
        // between.
        bool seen = false, onMat = true;
        for (const Vec3 corner : corners) {
          const Vec3 world = card->ToWorld(corner);
          const Vec3 screen = table->cam->WorldToScreen(world);
          seen = seen || (screen.x > 0 && screen.x < width && screen.y > 0 && screen.y < height);
          // Measured in the table's own space from the middle of the mat, so the result does not
          // depend on the camera or the window.
          const Vec3 onTable = table->GetNode()->ToLocal(world) - matMiddle;
          onMat = onMat && std::abs(onTable.x) <= kMatHalfWidth && std::abs(onTable.y) <= kMatHalfHeight;
        }
        EXPECT_TRUE(!seen || onMat) << card->Name() << " shows off the mat on page " << page << " at " << width << "x"
                                    << height;
      }
    }
    Shot(Format("home-line-up-page{0}", page));
  }
}

// The line-up keeps a page for each kind of job, and the lesson that leads a new hero to its place turns the table to
// the page of the hero's kind of job.
TEST_F(HomeTest, TheLineUpHasAPageForEachKindOfJobAndTheLessonTurnsToTheNewHerosOne) {
  OpenHome();
  table->SetEditMode(true);
  Settle();
  for (int slot = 0; slot < 27; ++slot) {
    // The remainder is taken first, then divided without a fraction, and the pages run backwards:
    // remainders 0 to 2 are on page 2, 3 to 5 on page 1, 6 to 8 on page 0.
    EXPECT_EQ(CentredPage(table, slot), 2 - slot % CardOnTable::kJobs / 3) << "slot " << slot;
  }

  Scenes::LoadText(R"(<Scene name="Tutorial"><Use template="Tutorial/Runner"/></Scene>)");
  // One step lets the runner wake up, so that its Instance can be used on the next line.
  engine->Step();
  TutorialSystem::Instance->Init(user, {});
  MasterTable::Instance().TutorialStep.Clear();
  // The first step turns the page. The second waits for a touch that never comes, which keeps the
  // lesson open while the page is checked.
  for (const auto& [tag, func, param] :
       {std::tuple{"NewHero", "SetCardPageIndex", "#FirstNewCardPage"}, {"", "WaitTouch", ""}}) {
    const auto step = New<TutorialStep>();
    step->Enabled = true;
    step->GroupID = 1;
    step->Tag = tag;
    step->Func = func;
    step->FuncParam = param;
    MasterTable::Instance().TutorialStep.Add(step);
  }
  const Ref<CardInfo> fresh = Clone(user->allCards[0]);
  fresh->ID = 27;
  user->allCards.Insert(0, fresh);
  const std::pair<Job, int> cases[] = {
      {Job::Sword, 2}, {Job::Knight, 2}, {Job::Sorcerer, 1}, {Job::Priest, 0}, {Job::Wolf, 2}};
  for (const auto& [job, page] : cases) {
    fresh->job = job;
    // The table starts on a page other than the expected one: page 0 when 1 is expected, page 1
    // otherwise. Without that the check could pass though the lesson turned nothing.
    table->dragCard->selected = page == 1 ? 0 : 1;
    TutorialSystem::Instance->StartTutorial("NewHero");
    engine->StepFor(0.1f);
    EXPECT_EQ(table->dragCard->selected, page) << EnumName(job);
    TutorialSystem::Instance->StopTutorial();
  }
  // The steps live in the shared master table, so they are taken out again at the end.
  MasterTable::Instance().TutorialStep.Clear();
}
