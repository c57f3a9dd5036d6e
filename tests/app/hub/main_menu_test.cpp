#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/hub_fixture.h"
#include "app/hub/resume_battle.h"
#include "app/hub/top_bar.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/world_map.h"
#include "base/localization.h"
#include "battle/view/results/reward_popup.h"
#include "core/services/crash_notes.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/shop_records.h"
#include "features/cards/decks/relative_card_popup.h"
#include "features/gacha/broadcaster.h"
#include "features/meta/events/event_buttons.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/guide_quest.h"
#include "features/meta/social/social_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/shop/banners.h"
#include "features/shop/card_skin_set_page.h"
#include "features/shop/conditional_package.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/parts/blur_control.h"
#include "ui/framework/parts/content_blocker.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/skill_box.h"

TEST_F(HubTest, TheTopBarFollowsThePlayerAndCountsStamina) {
  user->Gold = 12480;
  user->Stamina = 38;
  const int period = MasterTable::Const()->StaminaRechargeTime = 300;
  user->LastStaminaSpent = Util::GetServerTime().AddSeconds(-period - 9.1);
  hub->Send(EPopupMsg::NewUserInfoReceived);
  EXPECT_EQ(hub->topbar->main->staminaTimer->GetText(), "4:50");
  engine->Step();
  driver->Expect("goldPill", "12480");
  driver->Expect("staminaPill", "39 / ");
  Shot("hub");

  hub->Send(EPopupMsg::TopBarExtra, {true, List<std::string>{"SuperGem", "Nothing", "Gold"}});
  engine->StepFor(0.6f);
  EXPECT_EQ(hub->topbar->extraGrid->ArrangedChildren().Select([](auto slot) { return slot->Name(); }),
            (List<std::string>{"SuperGem", "Gold"}));
  EXPECT_FALSE(driver->IsVisible("goldPill"));
  Shot("hub-extra");
  hub->Send(EPopupMsg::TopBarExtra, {false});
  engine->StepFor(0.6f);
  EXPECT_TRUE(driver->IsVisible("goldPill"));
  EXPECT_FALSE(hub->topbar->extraWidget->IsActive());
}

// A side menu knows the screens it opened from the hub's list, so the back key closes such a screen before the menu.
TEST_F(HubTest, BackClosesTheScreenThatASideMenuOpenedBeforeTheMenu) {
  const Handle<SlidePanelMenu> diary = hub->diaryMenu;
  ASSERT_TRUE(diary);
  diary->slider->Open();
  engine->StepFor(0.6f);
  const auto screen = Scenes::LoadText("<Scene name='Bag'><UIRoot component='ScenePopupController'/></Scene>")
                          ->Find<ScenePopupController>();
  screen->Open(diary);
  OpenScreen("GuildMembers");  // the hub's own: not the diary's
  EXPECT_EQ(diary->OpenedScreens(), List<Handle<ScenePopupController>>{screen});
  EXPECT_FALSE(hub->passMenu && hub->passMenu->ExistPopup());

  hub->GetTop()->ReqClose();
  engine->StepFor(0.5f);
  hub->OnBack();
  engine->StepFor(0.5f);
  EXPECT_FALSE(diary->ExistPopup());
  EXPECT_TRUE(diary->slider->IsOpen()) << "the screen went first";
  hub->OnBack();
  engine->StepFor(0.6f);
  EXPECT_FALSE(diary->slider->IsOpen());
}

TEST_F(HubTest, TheFrameAndTheBackKeyFollowTheOpenScreens) {
  OpenScreen("Bag", false);
  EXPECT_TRUE(hub->backBtn->IsActive());
  EXPECT_FALSE(hub->shopUI->IsActive() || hub->worldMapDragger->IsEnabled());

  hub->WaitBoxOn();
  hub->WaitBoxOn();
  driver->Back();
  EXPECT_EQ(hub->GetPopupCount(), 2);
  hub->WaitBoxOff();
  driver->Tap("backBtn");
  EXPECT_EQ(hub->GetPopupCount(), 0);
  EXPECT_TRUE(hub->shopUI->IsActive() && hub->worldMapDragger->IsEnabled() && !hub->backBtn->IsActive());

  driver->Back();
  engine->StepFor(0.5f);
  EXPECT_TRUE(hub->CheckTopPopupName("YesNoPopupBox"));
  driver->Back();
  engine->StepFor(0.5f);
  EXPECT_TRUE(hub->CheckTopPopupName("PreLoader"));
  EXPECT_FALSE(engine->IsQuitting());

  driver->Tap("shop");
  engine->StepFor(0.5f);
  EXPECT_TRUE(TakeNotYetRequests().Empty());
  EXPECT_TRUE(hub->CheckTopPopupName("ShopMenu"));
}

// The frame keeps to its own rules whatever stands over the map: the back button shows while some open screen has
// no close of its own, even under one that has; the map's shortcuts slide away while any screen stands; immersive
// mode takes the side menus' buttons and the buttons under the bar away, and the tutorial's hiding the side menus'
// buttons alone.
TEST_F(HubTest, TheFramesButtonsKeepToTheirOwnRulesOverTheMap) {
  const Handle<WorldMapShortcut> shortcuts = hub->worldMapShortcut;
  ASSERT_TRUE(shortcuts);
  const auto rowsShown = [&] {
    return hub->SideMenus().All(
        [](const Handle<SlidePanelMenu>& menu) { return menu->menuBtn->GetNode()->Parent()->IsActive(); });
  };
  // Slid out, the panel stands beyond the right edge.
  const auto slidOut = [&] { return shortcuts->emmersiveRight->LocalPosition().x > 200; };
  engine->StepFor(0.3f);
  ASSERT_FALSE(slidOut());

  const Handle<ScenePopupController> bag = OpenScreen("Bag", false);
  const Handle<ScenePopupController> over = OpenScreen("Over", true);
  engine->StepFor(0.3f);
  EXPECT_TRUE(hub->backBtn->IsActive()) << "the bag under it closes by the back button";
  EXPECT_TRUE(slidOut());
  EXPECT_TRUE(hub->sideButtons->IsActive() && rowsShown());

  hub->SetEmersiveMode(true, 0);
  EXPECT_FALSE(hub->sideButtons->IsActive() || rowsShown());
  EXPECT_TRUE(hub->diaryMenu->GetNode()->IsActive()) << "the diary's errand toasts go on";
  hub->SetEmersiveMode(false, 0);
  EXPECT_TRUE(hub->sideButtons->IsActive() && rowsShown());

  over->Close();
  bag->Close();
  engine->StepFor(0.3f);
  EXPECT_FALSE(hub->backBtn->IsActive());
  EXPECT_FALSE(slidOut()) << "the map is seen again";

  hub->hideLeftSlideButton = true;
  hub->UpdateLeftSideButtons();
  EXPECT_FALSE(rowsShown());
  EXPECT_TRUE(hub->sideButtons->IsActive()) << "mail and settings stay";
  hub->hideLeftSlideButton = false;
  hub->UpdateLeftSideButtons();
  EXPECT_TRUE(rowsShown());
}

TEST_F(HubTest, AClosingScreenHandsTheWorldBack) {
  const auto holder = [&] { return CamPos(hub->camHolderPos.IndexOf(hub->worldCam->GetNode()->Parent())); };
  const auto lower = OpenScreen("Lower");
  const Ref<ScenePopupController> upper = OpenScreen("Upper").Lock();
  lower->Request(New<CameraRequest>(CamPos::Gacha));
  lower->Request(New<CameraBlurRequest>(true, 0.4f));
  lower->Request(New<HighlightCameraRequest>(true, "WorldMapHighlight"));
  upper->Request(New<CameraRequest>(CamPos::Top));
  upper->Request(New<CameraRequest>(CamPos::Mastery));
  upper->Request(New<CameraBlurRequest>(true, 0.2f));
  upper->Request(New<HighlightCameraRequest>(true, "Gacha", 5));
  EXPECT_EQ(holder(), CamPos::Mastery);

  upper->Close();
  EXPECT_EQ(holder(), CamPos::Gacha);
  EXPECT_EQ(hub->worldCamBlur->targetBrightness, 0.4f);
  EXPECT_EQ(hub->highlightCam->layerMask, Layers::Mask({"WorldMapHighlight"}));

  // A word from a closed screen must not mask what the open ones asked for.
  upper->Request(New<CameraBlurRequest>(false));
  const auto later = OpenScreen("Later");
  later->Request(New<CameraBlurRequest>(true));
  later->Close();
  EXPECT_TRUE(hub->worldCamBlur->isOn);

  EXPECT_THROW(lower->Request(New<RequestData>(EStackingRequest::ShowHomeMenu)), ArgumentError);
  lower->Close();
  EXPECT_EQ(holder(), CamPos::Default);
  EXPECT_FALSE(hub->worldCamBlur->isOn);
  EXPECT_EQ(hub->highlightCam->layerMask, 0u);
}

TEST_F(HubTest, ImmersionNestsAndABattleHidesTheFrame) {
  for (const EPopupMsg msg : {EPopupMsg::EmersiveOn, EPopupMsg::EmersiveOn, EPopupMsg::EmersiveOff}) hub->Send(msg);
  engine->StepFor(0.2f);
  EXPECT_EQ(hub->emersiveMoveTop->LocalPosition().y, 150);
  EXPECT_EQ(hub->resumeBattle->widget->GetAlpha(), 0) << "the offer of a battle cut off fades with the bars";
  hub->Send(EPopupMsg::EmersiveOff);
  engine->StepFor(0.2f);
  EXPECT_EQ(hub->emersiveMoveTop->LocalPosition().y, 0);
  EXPECT_EQ(hub->resumeBattle->widget->GetAlpha(), 1);

  const auto battle = OpenScreen("Battle2");
  EXPECT_FALSE(hub->ui->IsActive());
  hub->Send(EPopupMsg::FFMode, {true, 1.2f});
  Input::InjectPointer({270, 480}, true);
  engine->StepFrames(2);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), 3.6f);
  Input::InjectPointer({270, 480}, false);
  engine->StepFrames(2);
  EXPECT_FLOAT_EQ(FrameClock::Scale(), 1.2f);
  hub->Send(EPopupMsg::FFMode, {false});
  EXPECT_EQ(FrameClock::Scale(), 1);

  user->Cash = 777;
  battle->Close();
  engine->Step();
  driver->Expect("cashPill", "777");
}

// A shake that any screen asks for shakes the hub's camera, fading by its decay, and leaves it where it stood.
TEST_F(HubTest, AShakeMovesTheCameraAndEndsWhereItBegan) {
  const Handle<Node> camera = hub->cam->GetNode();
  engine->Step();
  const Vec3 rest = camera->LocalPosition();
  hub->OnMessage({}, EPopupMsg::ShakeCamera, {0.08f});
  float farthest = 0;
  for (int frame = 0; frame < 5; ++frame) {
    engine->Step();
    farthest = std::max(farthest, (camera->LocalPosition() - rest).Length());
  }
  EXPECT_GT(farthest, 0) << "the camera shakes";
  EXPECT_LE(farthest, 0.08f + 1e-4f) << "no further than the strength";
  engine->StepFrames(20);  // 0.08 fades by 0.005 a frame
  EXPECT_EQ(camera->LocalPosition(), rest) << "and ends where it began";
}

TEST_F(HubTest, ABadParameterEndsOnlyItsOwnMessage) {
  hub->Send(EPopupMsg::ShakeCamera);
  hub->Send(EPopupMsg::UpdateHomeBtnNoti, {"yes"});
  // A lobby's options are a dictionary or nothing, and a search's glow needs its mode.
  hub->Send(EPopupMsg::ReqJoinLobby, {"PvPLobby", 0.0f, 0, 7});
  hub->Send(EPopupMsg::ReqJoinLobby, {"PvPLobby", 0.0f, 0});
  hub->Send(EPopupMsg::PvPSearchOpponentStart);
  EXPECT_EQ(std::exchange(log.entries, {}).Count(), 5);
  hub->Send(EPopupMsg::ActivateWorldMapNPCFunc, {"ShowPopup:Nowhere"});
  hub->Send(EPopupMsg::UpdateHomeBtnNoti, {true});
  EXPECT_TRUE(hub->homeBtnNoti->IsActive());
}

// The diary's badge is recounted when the diary's badge is asked for, and not when the pass's or the guild's is.
TEST_F(HubTest, OnlyTheDiarysOwnBadgeMessageRecountsItsBadge) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->questNoti);
  const bool due = user->RewardableQuestCountInDiary() > 0;
  diary->questNoti->SetActive(!due);
  for (const EPopupMsg other : {EPopupMsg::UpdatePassNoti, EPopupMsg::UpdateGuildNoti}) {
    hub->Send(other);
    EXPECT_EQ(diary->questNoti->IsActive(), !due) << EnumName(other);
  }
  hub->Send(EPopupMsg::UpdateDiaryNoti);
  EXPECT_EQ(diary->questNoti->IsActive(), due);
}

TEST_F(HubTest, ThePauseMenuLeavesQuittingToItsOpener) {
  ClientUtil::LoadScene("ExitOptionPopup", {}, hub);
  engine->StepFor(0.5f);
  Shot("pause");
  driver->Tap("quit");
  EXPECT_EQ(ScenePopupController::lastMsg, EPopupMsg::OnQuit);
  EXPECT_TRUE(hub->CheckTopPopupName("ExitOptionPopup"));
  // Its two buttons and its own close: the close goes back without a word to the opener about quitting.
  EXPECT_FALSE(driver->IsVisible("ExitOptionPopup/resume"));
  driver->Tap("ExitOptionPopup/close");
  engine->StepFor(0.5f);
  EXPECT_FALSE(hub->CheckTopPopupName("ExitOptionPopup"));
  EXPECT_EQ(ScenePopupController::lastMsg, EPopupMsg::Closed);
}

// A family of heroes has no close of its own: the hub's back button closes it, standing below its box, which grows
// with the family, and over none of its heroes, on the shortest screen too.
TEST_F(HubTest, AFamilyOfHeroesClosesByTheHubsBackButtonBelowItsBox) {
  Screen::SetSize(540, 960);
  const List<Ref<MasterCard>> family = MasterTable::Instance().MasterCard.Take(12);
  for (const int count : {3, 12}) {
    const auto popup = New<Handle<RelativeCardPopup>>();
    ClientUtil::LoadScene<RelativeCardPopup>(
        "RelativeCardPopup",
        [&, popup](Handle<RelativeCardPopup> opened) {
          *popup = opened;
          opened->Apply(user, 0, nullptr, family.Take(count), "Family");
        },
        hub);
    engine->StepFor(1);
    ASSERT_TRUE(*popup) << count;
    EXPECT_FALSE(driver->IsVisible("RelativeCardPopup/close")) << count;
    ASSERT_TRUE(driver->IsFree("backBtn")) << count << " heroes";
    const List<SeenWidget> drawn = frontEnd->VisibleWidgets();
    const auto placeOf = [&](const Handle<Node>& node) {
      return drawn.Find([&](const SeenWidget& seen) { return seen.node == node; }).place;
    };
    const Rect back = placeOf(hub->backBtn);
    EXPECT_FALSE(placeOf((*popup)->board->GetNode()).Overlaps(back)) << count << " heroes";
    for (const Handle<RelativeCardElt>& hero : (*popup)->created) {
      if (hero && hero->IsActiveInScene()) EXPECT_FALSE(placeOf(hero->GetNode()).Overlaps(back)) << count;
    }
    if (count == 12) Shot("family-of-twelve");
    driver->Tap("backBtn");
    engine->StepFor(1);
    EXPECT_FALSE(*popup) << count << " heroes: closed";
  }
}

// The credits and the review over the hub leave their closing to the hub's back button. A battle puts the hub's
// interface away, and that button with it: over a battle's settings their own close stands in for the back key.
TEST_F(HubTest, TheCreditsAndTheReviewCloseByTheHubsBackButtonOrOverABattleByTheirOwn) {
  hub->ShowOption();
  engine->StepFor(0.5f);
  driver->Tap("tab3");
  for (const auto& [button, scene] : {std::pair{"credits", "Credit"}, {"review", "AskReview"}}) {
    driver->Tap(button);
    engine->StepFor(0.5f);
    ASSERT_TRUE(hub->CheckTopPopupName(scene));
    EXPECT_FALSE(driver->IsVisible(Format("{0}/close", scene))) << scene << ": no close of its own over the hub";
    EXPECT_TRUE(driver->IsFree("backBtn")) << scene;
    Shot(Format("{0}-over-hub", scene));
    driver->Tap("backBtn");
    engine->StepFor(0.5f);
    EXPECT_TRUE(hub->CheckTopPopupName("OptionPopup")) << scene << " closed, the settings stay";

    hub->Send(EPopupMsg::PvPBattleStart);
    driver->Tap(button);
    engine->StepFor(0.5f);
    ASSERT_TRUE(hub->CheckTopPopupName(scene));
    driver->Tap(Format("{0}/close", scene));
    engine->StepFor(0.5f);
    EXPECT_TRUE(hub->CheckTopPopupName("OptionPopup")) << scene;
    hub->Send(EPopupMsg::PvPBattleEnd);
  }
}

// A player without any deck opens the social menu in the plain skin, where the hub threw for want of a deck.
TEST_F(HubTest, APlayerWithoutDecksOpensTheSocialMenu) {
  user->BattleSetting.Clear();
  hub->OpenFriendMenu();
  engine->StepFor(1);
  EXPECT_TRUE(hub->CheckTopPopupName("SocialMenu"));
}

TEST_F(HubTest, APreviewOfAnotherDeckLeavesTheRealOneAlone) {
  const Ref<BattleSetting> deck = user->BattleSetting[0];
  const List<std::string> worn = deck->EquippedItems;
  hub->Send(EPopupMsg::TopBarUserStat, {"Show"});
  hub->Send(EPopupMsg::TopBarUserStat, {"Preview", deck, List<std::string>::Filled(worn.Count()), {}, {}, -1, {}});
  hub->Send(EPopupMsg::ShowCardInfoBox, {user->allCards[0], Vec3{0.5f, 0, 0}, false});
  engine->StepFrames(3);
  EXPECT_EQ(deck->EquippedItems, worn);
  EXPECT_TRUE(driver->IsVisible("userStatViewer") && driver->IsVisible("RightStatViewerRoot/StatViewer"));
  Shot("hub-card");
}

// A card's box of skills and stats stands whole in the window wherever the card is held, at its edges and corners
// too, with the stats on either side, at each size.
TEST_F(HubTest, ACardsBoxStandsWholeInTheWindowWhereverTheCardIsHeld) {
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(2);
    const Rect window{0, 0, Screen::Size().x, Screen::Size().y};
    for (const Vec2 at : {Vec2{0.02f, 0.5f}, Vec2{0.98f, 0.5f}, Vec2{0.02f, 0.1f}, Vec2{0.98f, 0.9f}, Vec2{0.02f, 0.9f},
                          Vec2{0.98f, 0.1f}, Vec2{0.5f, 0.05f}}) {
      for (const bool left : {true, false}) {
        const Vec3 place = Camera::ForLayer(hub->SkillViewer->GetNode()->Layer())
                               ->ScreenToWorld({window.width * at.x, window.height * at.y, 0});
        hub->Send(EPopupMsg::ShowCardInfoBox, {user->allCards[0], place, left});
        engine->StepFrames(2);
        const std::string where =
            Format("a card at ({0}, {1}) of {2}x{3}, stats {4}", at.x, at.y, width, height, left ? "left" : "right");
        for (const Handle<Node>& box : {hub->SkillViewer->grid->GetNode(), hub->StatViewer->GetNode()}) {
          const Rect seen = SeenPlace(*frontEnd, box);
          ASSERT_FALSE(seen.IsEmpty()) << box->Name() << ", " << where;
          EXPECT_TRUE(window.Grown(1, 1).Intersection(seen) == seen)
              << box->Name() << " past the window's edge, " << where;
        }
        if (width == 540 && height == 960 && at.x < 0.5f && at.y < 0.5f && !left) Shot("hub-card-at-a-corner");
        hub->Send(EPopupMsg::HideCardInfoBox);
      }
    }
  }
}

TEST_F(HubTest, TheBottomBarLeadsHomeAndBack) {
  EXPECT_TRUE(driver->IsVisible("mapChosen")) << "the map is where the player is";
  driver->Tap("homeBtn");
  engine->StepFor(2);
  EXPECT_TRUE(hub->CheckTopPopupName("MyHome"));
  EXPECT_FALSE(driver->IsVisible("mapChosen"));
  EXPECT_EQ(SoundManager::Instance()->GetCurMusicClipName(), hub->lobbyBgmClipName);
  EXPECT_FALSE(driver->IsVisible("lastOutpost")) << "the map's shortcuts made way for the home's buttons";
  EXPECT_TRUE(driver->IsVisible("backs"));
  Shot("hub-home");
  driver->Tap("mapBtn");
  engine->StepFor(2);
  EXPECT_EQ(hub->GetPopupCount(), 0);
  EXPECT_TRUE(driver->IsVisible("lastOutpost"));
  EXPECT_EQ(SoundManager::Instance()->GetCurMusicClipName(), "BGM_NEW_WORLDMAP");
  EXPECT_TRUE(driver->IsVisible("mapChosen"));
  EXPECT_EQ(hub->homeBtn->LocalScale().x, 1) << "the home's button stands over its lit twin, whole";
}

// The server switches a feature off by its tag: its entry points leave the hub, the map's tokens, the home's buttons,
// the bars and the side menus alike, and come back when the switch ends. "AllContents" switches every feature off.
TEST_F(HubTest, AFeatureTheServerSwitchesOffLeavesTheHubUntilItIsOnAgain) {
  const ScopeExit switchedOn([] { ContentBlocker::Apply({}); });
  const List<std::string> onTheMap{"Arena", "PvP", "mail", "summon", "shop", "diaryBtn", "passMenuBtn"};
  const List<std::string> atHome{"runes", "equipment", "cards", "collection", "pieces", "skins", "backs"};
  const auto shown = [&](const List<std::string>& names) {
    return names.Where([&](const std::string& name) { return driver->IsVisible(name); });
  };
  EXPECT_EQ(shown(onTheMap), onTheMap);

  ContentBlocker::Apply({"Arena", "Gacha"});
  engine->StepFor(0.5f);
  EXPECT_EQ(shown(onTheMap), (List<std::string>{"PvP", "mail", "shop", "diaryBtn", "passMenuBtn"}));
  Shot("hub-arena-and-summon-switched-off");
  ContentBlocker::Apply({"AllContents"});
  engine->StepFor(0.5f);
  EXPECT_EQ(shown(onTheMap), List<std::string>());

  ContentBlocker::Apply({"Rune"});
  driver->Tap("homeBtn");
  engine->StepFor(2);
  ASSERT_TRUE(hub->CheckTopPopupName("MyHome"));
  EXPECT_EQ(shown(atHome), (List<std::string>{"equipment", "cards", "collection", "pieces", "skins", "backs"}));
  ContentBlocker::Apply({});
  engine->StepFor(0.5f);
  EXPECT_EQ(shown(atHome), atHome);
  driver->Tap("mapBtn");
  engine->StepFor(2);
  EXPECT_EQ(shown(onTheMap), onTheMap);
}

// An entry that its own code shows and hides (the map's shortcuts, the column of offers and events, the shop's
// banners) keeps its place while its feature is switched off: greyed under a lock, and a tap on it opens nothing.
TEST_F(HubTest, AnEntryThatShowsItselfIsLockedWhileItsFeatureIsOff) {
  const ScopeExit switchedOn([] { ContentBlocker::Apply({}); });
  const Handle<WorldMapShortcut> shortcuts = Scenes::Find<WorldMapShortcut>();
  ASSERT_TRUE(shortcuts && hub->banner && !hub->banner->bannerItems.Empty());
  for (const Handle<Node>& entry : shortcuts->grid->GetNode()->Children()) entry->SetActive(true);
  for (const Handle<Node>& entry : hub->leftTopBtnGrid->GetNode()->Children()) entry->SetActive(true);
  shortcuts->UpdateScrollView();
  hub->leftTopBtnGrid->Reposition();
  engine->StepFrames(2);

  const Handle<Node> side = hub->sideButtons;
  const Handle<Node> banner = hub->banner->bannerItems[0]->GetNode();
  const List<std::pair<Handle<Node>, std::string>> entries{
      {side->FindDeep("packmanShop"), "PackManShop"},
      {side->FindDeep("tradeShop"), "TradeShop"},
      {side->FindDeep("dailyReward"), "DailyReward"},
      {side->FindDeep("shortcutRank"), "Rank"},
      {side->FindDeep("lastOutpost"), "Outpost"},
      {side->FindDeep("newUserPresentBtn"), "NewUserPresent"},
      {side->FindDeep("firstPurchaseRewardBtn"), "FirstPurchasePackBtn"},
      {side->FindDeep("levelupPackHeader"), "LevelupPackBtn"},
      {side->FindDeep("tripleMemberBtn"), "TripleMembershipPackBtn"},
      {side->FindDeep("premiumBenefitBtn"), "PremiumBenefit"},
      {side->FindDeep("cardCollectEventBtnImg"), "CardCollectEvent"},
      {side->FindDeep("eventDungeonEventBtnImg"), "EventDungeon"},
      {side->FindDeep("zuduZoredeEvent"), "ZuduZorede"},
      {side->FindDeep("jumpingQuest"), "DayProgressEvent"},
      {side->FindDeep("eventGacha"), "EventGacha"},
      {side->FindDeep("conditionalPack"), "ConditionalPackage"},
      {side->FindDeep("seasonPass"), "SeasonPass"},
      {side->FindDeep("eventAttendance"), "EventAttendance"},
      {banner, "ShopBanner"},
  };
  const auto locked = [](const Handle<Node>& entry) {
    const Handle<Node> lock = entry->Get<ContentBlocker>()->blocked;
    return entry->IsActive() && !entry->Get<Button>()->IsInteractable() && lock && lock->IsActive();
  };
  const auto open = [](const Handle<Node>& entry) {
    const Handle<Node> lock = entry->Get<ContentBlocker>()->blocked;
    return entry->IsActive() && entry->Get<Button>()->IsInteractable() && lock && !lock->IsActive();
  };
  for (const auto& [entry, tag] : entries) {
    ASSERT_TRUE(entry && entry->Get<ContentBlocker>()) << tag;
    EXPECT_EQ(entry->Get<ContentBlocker>()->UITag, tag) << entry->Name();
    EXPECT_TRUE(open(entry)) << tag;
  }

  ContentBlocker::Apply({"Outpost", "NewUserPresent", "ShopBanner", "EventAttendance"});
  engine->StepFrames(2);
  for (const auto& [entry, tag] : entries) {
    const bool off = tag == "Outpost" || tag == "NewUserPresent" || tag == "ShopBanner" || tag == "EventAttendance";
    EXPECT_TRUE(off ? locked(entry) : open(entry)) << tag;
  }
  Shot("hub-entries-locked");
  // The story's shortcut is the column's fifth, scrolled out of sight below the others.
  for (const std::string& name : {"packmanShop", "tradeShop", "dailyReward", "shortcutRank"}) {
    side->FindDeep(name)->SetActive(false);
  }
  shortcuts->UpdateScrollView();
  engine->StepFrames(2);
  Shot("hub-story-locked");
  for (const std::string& name : {"lastOutpost", "newUserPresentBtn", "bannerRow"}) {
    driver->Tap(name);
    engine->StepFor(1);
    EXPECT_EQ(hub->GetPopupCount(), 0) << name << " opened a screen";
  }
  // Hidden meanwhile (some by their own code) and shown again, an entry is still locked.
  for (const auto& [entry, tag] : entries) {
    entry->SetActive(false);
    entry->SetActive(true);
  }
  EXPECT_TRUE(locked(side->FindDeep("eventAttendance")));

  ContentBlocker::Apply({"AllContents"});
  for (const auto& [entry, tag] : entries) EXPECT_TRUE(locked(entry)) << tag;
  ContentBlocker::Apply({});
  for (const auto& [entry, tag] : entries) EXPECT_TRUE(open(entry)) << tag;
  driver->Tap("lastOutpost");
  engine->StepFor(1);
  EXPECT_EQ(hub->GetPopupCount(), 1) << "the story's shortcut opens its outpost again";
}

// A wait box is one of the hub's screens: the home button and the shop bar give way to it, on the map and at home,
// and the bar comes back where the home has it.
TEST_F(HubTest, TheHomeButtonAndTheShopBarGiveWayToAWaitBox) {
  hub->WaitBoxOn();
  EXPECT_FALSE(hub->homeBtn->IsActive() || hub->shopUI->IsActive());
  hub->WaitBoxOff();
  EXPECT_TRUE(hub->homeBtn->IsActive() && hub->shopUI->IsActive());

  driver->Tap("homeBtn");
  engine->StepFor(2);
  ASSERT_TRUE(hub->CheckTopPopupName("MyHome"));
  const float lifted = hub->bottomBtnRoot->LocalPosition().y;
  EXPECT_EQ(lifted, hub->bottomBtnLift);
  hub->WaitBoxOn();
  EXPECT_FALSE(hub->shopUI->IsActive());
  hub->WaitBoxOff();
  engine->StepFor(1);
  EXPECT_TRUE(hub->shopUI->IsActive());
  EXPECT_EQ(hub->bottomBtnRoot->LocalPosition().y, lifted);
}

// A box over the map takes the bar's buttons away, and the bar itself stays under its dim as the rest of the frame
// does, over the map's bottom edge: what lies below the island there never shows through. Only immersion slides it.
TEST_F(HubTest, ABoxOverTheMapLeavesTheBottomBarUnderItsDimAndOnlyImmersionSlidesItAway) {
  const Handle<Node> bar = hub->shopUI->GetNode()->Parent()->Find("bottomBar");
  ASSERT_TRUE(bar);
  // Where the bar's top edge stands on screen, from the window's bottom; its plate reaches on below the window.
  const auto barTop = [&] { return SeenPlace(*frontEnd, bar).Top(); };
  hub->OnBack();  // "Leave Vorendal?"
  engine->StepFor(0.5f);
  ASSERT_EQ(hub->GetPopupCount(), 1);
  EXPECT_FALSE(hub->shopUI->IsActive()) << "the bar's buttons give way to the box";
  EXPECT_TRUE(bar->IsActiveInScene());
  EXPECT_NEAR(barTop(), 96, 1) << "the bar covers the map's bottom edge";
  Shot("hub-box-over-the-bar");

  hub->SetEmersiveMode(true, 0);
  engine->Step();
  EXPECT_LE(barTop(), 0) << "immersion slides the bar out of sight";
  hub->SetEmersiveMode(false, 0);
  engine->Step();
  EXPECT_NEAR(barTop(), 96, 1);
}

TEST_F(HubTest, FeatureScreensOpenByNameAndADoubleTapOpensOneMenu) {
  hub->OpenFriendMenu();
  hub->OpenMailMenu();
  engine->StepFor(0.5f);
  const auto menus = Scenes::FindAll<SocialMenu>();
  ASSERT_EQ(menus.Count(), 1);
  EXPECT_TRUE(menus[0]->tabPages[1]->IsActive()) << "on the friends' tab";
  EXPECT_FALSE(menus[0]->tabPages[2]->IsActive());
  EXPECT_EQ(menus[0]->mainMenu, Handle<ScenePopupController>(hub));
  EXPECT_EQ(menus[0]->user, user);
  EXPECT_FALSE(hub->socialMenuIsOpening);

  // The list of the packages that the player earned opens by name with the player.
  TakeNotYetRequests();
  const auto offer = New<ConditionalPackageInfo>();
  offer->PackageID = 0;
  offer->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(1));
  user->CurConditionalPackages.Add(offer);
  hub->OpenConditionalPackShop();
  engine->StepFor(0.5f);
  const auto lists = Scenes::FindAll<ConditionalPackageList>();
  ASSERT_EQ(lists.Count(), 1);
  EXPECT_EQ(lists[0]->user, user);
  EXPECT_TRUE(TakeNotYetRequests().Empty());
}

// A notice's link to the board-dice event puts out the red dot of the hub's board-dice button, as the button does.
TEST_F(HubTest, ANoticesLinkToTheBoardDicePutsOutTheButtonsDot) {
  const Handle<Node> dot = hub->zuduZoredeEvent->noti;
  ASSERT_TRUE(dot);
  dot->SetActive(true);
  AppServices::Get().HideBoardDiceBadge();
  EXPECT_FALSE(dot->IsActive());
}

// The back button belongs to the frame: a screen's own controls and its boxes stand over it, unless the screen asks
// for the layer that carries it above the screens, and even then a box covers it.
TEST_F(HubTest, TheBackButtonStandsUnderScreensAndBoxesUnlessAScreenRaisesIt) {
  // Whether a press on the button's middle reaches it.
  const auto pressable = [&] {
    const auto widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      if (widget.node != hub->backBtn) continue;
      const Handle<Node> hit = frontEnd->HitTest(widget.place.Center());
      return hit && (hit->IsInside(hub->backBtn) || hub->backBtn->IsInside(hit));
    }
    return false;
  };
  // A full screen with no close of its own, which neither stands under the bar nor leaves the hub a place over it.
  const auto ready = New<Handle<ScenePopupController>>(
      Scenes::LoadText("<Scene name='Entry'><UIRoot component='ScenePopupController'>"
                       "<Plate style='backdrop' anchor='fill' touchable='true'/></UIRoot></Scene>")
          ->Find<ScenePopupController>());
  ASSERT_TRUE(*ready);
  (*ready)->Open(hub);
  engine->StepFor(0.5f);
  EXPECT_TRUE(hub->backBtn->IsActive() && hub->showBackBtn) << "the entry screen has no close of its own";
  EXPECT_FALSE(pressable()) << "under the entry screen";

  ClientUtil::ShowYesNoPopupBox("Start anyway?", *ready, [] {});
  engine->StepFor(0.5f);
  Shot("hub-back-under-box");
  EXPECT_FALSE(pressable());

  hub->GetTop()->Close();
  engine->StepFor(0.5f);
  hub->Send(EPopupMsg::ShowBackBtnUILayer, {Ref<IPopup>(ready->Lock())});
  engine->StepFor(0.1f);
  Shot("hub-back-raised");
  EXPECT_TRUE(pressable()) << "carried above the screen";
  EXPECT_TRUE(driver->IsVisible("backBtnDisc")) << "set off from the screen under it";
  hub->Send(EPopupMsg::HideBackBtn);
  engine->StepFor(0.1f);
  EXPECT_FALSE(driver->IsVisible("backBtnDisc")) << "the disc goes with its button";
  hub->Send(EPopupMsg::UpdateBackBtn);
  engine->StepFor(0.1f);
  ClientUtil::ShowYesNoPopupBox("Start anyway?", *ready, [] {});
  engine->StepFor(0.5f);
  EXPECT_FALSE(pressable()) << "yet under the box";
  hub->GetTop()->Close();
  engine->StepFor(0.5f);

  // A pop-up that the raising screen opens, as its rewards, stands over the button: a tap on its corner is the
  // pop-up's, not the back button's.
  ClientUtil::LoadScene<IRewardPopup>(
      "RewardPopup", [](Handle<IRewardPopup> box) { box->SetData(New<GeneralReward>("Gold", 5000), "", "", {}); },
      *ready);
  engine->StepFor(0.5f);
  ASSERT_TRUE(hub->IsPopupOpen("RewardPopup"));
  Shot("hub-back-under-rewards");
  EXPECT_FALSE(pressable()) << "under the pop-up over the screen that raised it";
  hub->GetTop()->Close();
  engine->StepFor(0.5f);
  EXPECT_TRUE(pressable()) << "over the screen again once the pop-up is gone";

  hub->Send(EPopupMsg::HideBackBtnUILayer);
  engine->StepFor(0.1f);
  EXPECT_FALSE(pressable()) << "back in the frame";
  EXPECT_FALSE(driver->IsVisible("backBtnDisc"));
}

// A pop-up opened over the screen that carries the back button stays over every part of that screen: a part hidden
// for a moment as the pop-up opens, as a board that gives way to its result, comes back under the pop-up.
TEST_F(HubTest, APopUpOverTheScreenThatCarriesTheBackButtonStaysOverThePartsThatShowAgain) {
  const Handle<ScenePopupController> board =
      Scenes::LoadText(
          "<Scene name='Board'><UIRoot component='ScenePopupController'>"
          "<Panel name='part' anchor='fill' depth='210'><Plate style='dim' anchor='fill'/></Panel></UIRoot></Scene>")
          ->Find<ScenePopupController>();
  board->Open(hub);
  engine->StepFor(0.5f);
  hub->Send(EPopupMsg::ShowBackBtnUILayer, {Ref<IPopup>(board.Lock())});
  engine->StepFor(0.1f);
  const Handle<Node> part = board->GetNode()->FindDeep("part");
  ASSERT_TRUE(part);
  EXPECT_TRUE(driver->IsFree("backBtn")) << "carried above the screen";

  part->SetActive(false);
  ClientUtil::LoadScene<IRewardPopup>(
      "RewardPopup", [](Handle<IRewardPopup> box) { box->SetData(New<GeneralReward>("Gold", 5000), "", "", {}); },
      board);
  engine->StepFor(0.5f);
  ASSERT_TRUE(hub->IsPopupOpen("RewardPopup"));
  part->SetActive(true);
  engine->StepFor(0.1f);
  EXPECT_TRUE(driver->IsFree("RewardPopup/button")) << "the screen's part over the pop-up";
  hub->GetTop()->Close();
  engine->StepFor(0.5f);
  EXPECT_TRUE(driver->IsFree("backBtn")) << "over the screen again once the pop-up is gone";
}

TEST_F(HubTest, AScreenThatIsGoneNoLongerHoldsTheBackButtonLayer) {
  const auto open = [this](const std::string& name) {
    const auto screen = New<Handle<ScenePopupController>>();
    ClientUtil::LoadScene<ScenePopupController>(
        name, [screen](Handle<ScenePopupController> opened) { *screen = opened; }, hub);
    engine->StepFor(0.5f);
    return *screen;
  };
  const Handle<ScenePopupController> below = open("OutpostReady");
  // As a card's reveal over a battle's result: it asks for the layer and goes with the screens below it, and its
  // closing is told to them, not to the hub.
  const Handle<ScenePopupController> reveal = open("GetSingleCardPopup");
  ASSERT_TRUE(below && reveal);
  hub->Send(EPopupMsg::ShowBackBtnUILayer, {Ref<IPopup>(reveal.Lock())});
  engine->StepFor(0.1f);
  EXPECT_TRUE(hub->backBtnUILayer->IsActive());
  Destroy(reveal->GetNode());
  engine->StepFor(0.1f);
  below->Close();
  engine->StepFor(0.5f);
  EXPECT_FALSE(hub->backBtnUILayer->IsActive()) << "no screen asks for it any more";
}

// "Again" on a duel's result opens the duels' menu a frame later on that match's tab, unless the menu is still open.
TEST_F(HubTest, AgainOnADuelsResultOpensTheDuelsMenuOnItsTabAFrameLater) {
  const Handle<PvPToken> token = WorldMap::Instance->FindToken(GameModType::PvP).As<PvPToken>();
  ASSERT_TRUE(token);
  // Without a new season or a free start to point at, the token leaves the tab as it was asked for.
  const auto quietToken = [&] {
    for (const Handle<Node>& badge : {token->newSeasonNoti, token->notiIcon}) {
      if (badge) badge->SetActive(false);
    }
  };
  struct Case {
    const char* result;
    const char* menu;
    int tab;
  };
  for (const Case& each : {Case{"PvPResult", "PvPMenu", PvPMenu::PVP_PAGE_INDEX},
                           Case{"PvPArenaResult", "PvPArenaMenu", PvPMenu::PVP_ARENA_PAGE_INDEX}}) {
    SCOPED_TRACE(each.result);
    const int otherTab = 1 - each.tab;
    const auto menu = OpenScreen(each.menu);
    const auto result = OpenScreen(each.result);
    Preferences::SetInt("SelectedPvPTab", otherTab);
    token->clicked = false;
    hub->OnMessage(result.Lock(), EPopupMsg::Retry, {});
    engine->StepFrames(3);
    EXPECT_FALSE(token->clicked) << "the menu is still open under the result";
    EXPECT_EQ(Preferences::GetInt("SelectedPvPTab"), otherTab);

    menu->Close();
    engine->Step();
    quietToken();
    hub->OnMessage(result.Lock(), EPopupMsg::Retry, {});
    EXPECT_FALSE(token->clicked) << "not within the message";
    engine->StepFrames(2);
    EXPECT_TRUE(token->clicked);
    EXPECT_EQ(Preferences::GetInt("SelectedPvPTab"), each.tab);
    for (const auto& screen : List(hub->GetPopups())) screen->Close();
    engine->StepFor(1);
  }
}

// Every screen that closes hides the guide's panel and says whether it may slide in again: only a closed battle
// scene lets it; the end of a duel, which closes no screen, leaves it as it was.
TEST_F(HubTest, TheGuidePanelMayShowAgainOnlyOnceABattleSceneHasClosed) {
  ASSERT_TRUE(hub->guideQuestViewer);
  for (const bool before : {false, true}) {
    hub->guideQuestViewer->SetActive(true);
    hub->guideQuestViewer->canShow = before;
    const auto other = OpenScreen("Bag");
    other->Close();
    engine->Step();
    EXPECT_FALSE(hub->guideQuestViewer->canShow);
    EXPECT_FALSE(hub->guideQuestViewer->IsActive());
  }
  EXPECT_THAT(CrashNotes::Describe(), testing::HasSubstr("CurrentScene: " + hub->GetName()));

  const auto battle = OpenScreen("Battle2");
  engine->Step();
  EXPECT_THAT(CrashNotes::Describe(), testing::HasSubstr("CurrentScene: Battle2"));
  battle->Close();
  engine->Step();
  EXPECT_TRUE(hub->guideQuestViewer->canShow);
  EXPECT_FALSE(hub->guideQuestViewer->IsActive()) << "hidden until it is shown again";

  hub->Send(EPopupMsg::PvPBattleEnd);
  EXPECT_TRUE(hub->guideQuestViewer->canShow);
}

// A search left behind its closed menu: its own button rises out of the duels' token after a moment, over the token as
// the map's camera shows it, and then settles in its corner; the other mode's button stays as it was.
TEST_F(HubTest, ASearchLeftBehindItsMenuFliesItsButtonOutOfTheToken) {
  const Handle<PvPToken> token = WorldMap::Instance->FindToken(GameModType::PvP).As<PvPToken>();
  ASSERT_TRUE(token && WorldMap::Instance->cam && hub->cam);
  const Handle<Node> arena = hub->pvpArenaBtn;
  hub->Send(EPopupMsg::PvPMenuMinify, {"Sparring"});
  hub->Send(EPopupMsg::PvPMenuMinify, {"PvPArena"});
  engine->StepFor(0.2f);
  EXPECT_FALSE(arena->IsActive()) << "not before its delay";
  EXPECT_FALSE(hub->pvpBtn->IsActive());

  engine->StepFor(0.25f);
  ASSERT_TRUE(arena->IsActive());
  const Vec3 over = WorldMap::Instance->cam->WorldToScreen(token->GetNode()->WorldPosition() + Vec3{0, 0.35f, 0});
  const Vec3 shown = hub->cam->WorldToScreen(arena->WorldPosition());
  EXPECT_NEAR(shown.x, over.x, 1);
  EXPECT_NEAR(shown.y, over.y, 1);
  EXPECT_GT(arena->LocalScale().x, 1) << "grown towards twice its size";

  engine->StepFor(1);
  EXPECT_EQ(arena->LocalPosition(), Vec3{});
  EXPECT_FLOAT_EQ(arena->LocalScale().x, 1);
  EXPECT_FALSE(hub->pvpBtn->IsActive()) << "neither an unknown mode nor the arena shows the ranked search's button";

  hub->Send(EPopupMsg::PvPSearchOpponentCancel, {"PvPArena"});
  EXPECT_FALSE(arena->IsActive());
}

// A package's offer reports to the screen that asked for it when that screen named itself, and to the hub otherwise;
// an offer seen once for a package and its appearance is not made again.
TEST_F(HubTest, APackagesOfferReportsToTheScreenThatAskedForIt) {
  auto& table = MasterTable::Instance().ConditionalPackageShop;
  table.Clear();
  const auto item = New<MasterConditionalPackageShopItem>();
  item->ID = 77;
  item->Enabled = true;
  item->ConditionType = "TrEvolve";
  item->MarketItemID = "conditional.77";
  item->CharImg = "hero_aurel";
  item->BuyLimitCount = 1;
  table.Add(item);
  const auto offer = New<ConditionalPackageInfo>();
  offer->PackageID = item->ID;
  offer->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(1));
  user->CurConditionalPackages = {offer};

  const auto asker = OpenScreen("CardMenu");
  hub->Send(EPopupMsg::ShowConditionalPackagePopup, {"TrEvolve", "None", Ref<Object>(asker.Lock())});
  engine->StepFor(0.5f);
  hub->Send(EPopupMsg::ShowConditionalPackagePopup, {"TrEvolve", "None"});
  engine->StepFor(0.5f);
  const auto offers = Scenes::FindAll<ConditionalPackagePopup>();
  ASSERT_EQ(offers.Count(), 1);
  EXPECT_EQ(offers[0]->father, Ref<IPopupMsgListener>(asker.Lock()));

  // Settled, the offer has the hub's back button over it, and that button closes it.
  engine->StepFor(0.5f);
  EXPECT_FALSE(driver->IsVisible("ConditionalPackagePopup/close")) << "no close of its own over the hub";
  EXPECT_TRUE(driver->IsFree("backBtn"));
  Shot("package-offer");
  driver->Tap("backBtn");
  engine->StepFor(0.5f);
  EXPECT_TRUE(Scenes::FindAll<ConditionalPackagePopup>().Empty());
}

// The shop's button and the summon's each show one badge: the first of their rules that holds.
TEST_F(HubTest, TheShopAndTheSummonShowTheFirstBadgeThatHolds) {
  const auto lit = [](const List<Handle<Node>>& badges) {
    return badges.Select([](const Handle<Node>& badge) { return badge->IsActive(); });
  };
  const List<Handle<Node>> shop{hub->newShopNoti, hub->freeItemNoti, hub->shopNoti};
  // The login finds the looks' sets new within their sale, the last of which ends on the first of June.
  Util::SetServerTime(DateTime::ParseUtc("2027-01-13T12:00:00Z"));
  ShopPageBase::InitNewNotiData(user);
  Preferences::SetString("LastWeeklyNotiDate", "2000/01/03");  // a week's offers not seen yet
  hub->UpdateShopNoti();
  EXPECT_EQ(lit(shop), (List<bool>{true, false, false})) << "a new player has the heroes' sets still to see";
  Preferences::DeleteKey("NewCardSkinSet");
  hub->UpdateShopNoti();
  EXPECT_EQ(lit(shop), (List<bool>{false, true, false})) << "the daily gift comes before the week's offers";

  const List<Handle<Node>> summon{hub->freeGachaNoti, hub->mythSummonNoti, hub->newGachaNoti, hub->gachaNoti};
  user->LegendTicket = 1;
  user->MythGachaCounter = MasterTable::Const()->MaxMythGachaCounter;
  hub->UpdateGachaNoti();
  EXPECT_EQ(lit(summon), (List<bool>{true, false, false, false}));
  // Today's free draws are spent, of every kind.
  user->LastFreeGachaDate = user->LastFreeMythGachaDate = Util::GetServerTime();
  user->EquipFreeGachaDate = user->RuneFreeGachaDate = Util::GetServerTime();
  user->CardFreeGachaCount = user->MythFreeGachaCount = user->EquipFreeGachaCount = user->RuneFreeGachaCount = 99;
  hub->UpdateGachaNoti();
  EXPECT_EQ(lit(summon), (List<bool>{false, true, false, false}));
  user->MythGachaCounter = 0;
  hub->UpdateGachaNoti();
  EXPECT_EQ(lit(summon), (List<bool>{false, false, false, true}));
  Shot("hub-badges");
}

// Screens hide the ticker of others' summons while they stand over it; a show more than the hides is kept.
TEST_F(HubTest, TheTickerCountsItsShowsAndHides) {
  const auto alpha = [&] { return hub->gachaBroadcaster->root->GetAlpha(); };
  hub->Send(EPopupMsg::ShowGachaBroadcaster, {false});
  EXPECT_EQ(alpha(), 0);
  for (const bool show : {true, true, false}) hub->Send(EPopupMsg::ShowGachaBroadcaster, {show});
  EXPECT_EQ(alpha(), 1) << "the surplus show outlasts one hide";
  hub->Send(EPopupMsg::ShowGachaBroadcaster, {false});
  EXPECT_EQ(alpha(), 0);
}

// A second tap on the shop or the summons while its screen is still loading opens nothing more; once it has come, the
// button is heard again.
TEST_F(HubTest, ADoubleTapOnTheShopOrTheSummonsOpensOneScreen) {
  for (const auto& [scene, open] : {std::pair<std::string, void (MainMenu::*)()>{"ShopMenu", &MainMenu::OpenShopMenu},
                                    {"GachaMenu", &MainMenu::OpenGachaMenu}}) {
    const auto count = [&] {
      return hub->GetPopups().Count([&](const Handle<IPopup>& popup) { return popup->GetName() == scene; });
    };
    ((*hub).*open)();
    ((*hub).*open)();
    engine->StepFor(0.5f);
    EXPECT_EQ(count(), 1) << scene;
    ((*hub).*open)();
    engine->StepFor(0.5f);
    EXPECT_EQ(count(), 2) << scene;
  }
}

// The look choosers' rows show every look they show at all whole, the chosen one and its neighbours, none of them cut
// by the row's edges nor lying on the side menus' tabs, at every size.
TEST_F(HubTest, TheLookChoosersShowTheirNeighboursWholeAndClearOfTheTabs) {
  driver->Tap("homeBtn");
  engine->StepFor(1.5f);
  for (const auto& [opener, least] : {std::pair{"skins", 1}, std::pair{"backs", 3}}) {
    driver->Tap(opener);
    engine->StepFor(1.5f);
    for (const Vec2 size : {Vec2{768, 1024}, Vec2{540, 1260}, Vec2{540, 960}}) {
      Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      engine->StepFor(0.5f);
      const std::string where = Format("{0} at {1}x{2}", opener, size.x, size.y);
      const List<SeenWidget> drawn = frontEnd->VisibleWidgets();
      const auto shownOf = [&](const Handle<Node>& root) {
        std::optional<Rect> shown;
        for (const SeenWidget& one : drawn) {
          for (Handle<Node> at = one.node; at; at = at->Parent()) {
            if (at == root) {
              shown = shown ? shown->Union(one.place) : one.place;
              break;
            }
          }
        }
        return shown;
      };
      const Handle<Widget> row = Scenes::FindNode("scrollView")->Get<Widget>();
      const Rect local = row->LocalRect();
      const Camera& camera = *Camera::Interface();
      const float clipLeft = camera.WorldToScreen(row->GetNode()->ToWorld(Vec3{local.Left(), 0, 0})).x;
      const float clipRight = camera.WorldToScreen(row->GetNode()->ToWorld(Vec3{local.Right(), 0, 0})).x;
      const Rect clip = Rect::FromEdges(std::max(clipLeft, 0.f), 0, std::min(clipRight, size.x), size.y);
      int seen = 0;
      const Handle<ScenePopupController> chooser = hub->GetTop().As<ScenePopupController>();
      ASSERT_TRUE(chooser) << where;
      for (const Handle<UIListItemBase>& look : chooser->GetNode()->GetAllInChildren<UIListItemBase>()) {
        const std::optional<Rect> shown = shownOf(look->GetNode());
        if (!shown) continue;
        ++seen;
        EXPECT_TRUE(shown->Left() > clip.Left() + 0.5f && shown->Right() < clip.Right() - 0.5f)
            << "a look cut by the row's edge, " << where;
        for (const Handle<SlidePanelMenu>& side : hub->SideMenus()) {
          const std::optional<Rect> tab = shownOf(side->menuBtn->GetNode());
          EXPECT_FALSE(tab && shown->Overlaps(*tab)) << "a look on a side menu's tab, " << where;
        }
      }
      EXPECT_GE(seen, least) << where;
    }
    Shot("look-row-" + std::string(opener));
    driver->Back();
    engine->StepFor(1.5f);
  }
}

// At home the bar's shop and summon buttons, lifted onto it, are the home's: the screen they open reports to the home,
// which hears it before the hub. Away from home they are the hub's.
TEST_F(HubTest, TheLiftedShopAndSummonButtonsOpenTheirScreensForTheHome) {
  const auto opened = [&](const std::string& scene) {
    return hub->GetPopups().Find([&](const Handle<IPopup>& popup) { return popup->GetName() == scene; });
  };
  for (const auto& [button, scene] :
       {std::pair<std::string, std::string>{"shop", "ShopMenu"}, {"summon", "GachaMenu"}}) {
    driver->Tap("homeBtn");
    engine->StepFor(2);
    ASSERT_TRUE(hub->CheckTopPopupName("MyHome")) << button;
    driver->Tap(button);
    engine->StepFor(1);
    const Handle<ScenePopupController> atHome = opened(scene).As<ScenePopupController>();
    ASSERT_TRUE(atHome) << scene;
    EXPECT_TRUE(atHome->father.As<MyHomeMenuController>() == hub->myHome.Get()) << scene << " opened from the home";
    atHome->Close();
    driver->Tap("mapBtn");
    engine->StepFor(2);
    ASSERT_EQ(hub->GetPopupCount(), 0) << button;
    driver->Tap(button);
    engine->StepFor(1);
    const Handle<ScenePopupController> onMap = opened(scene).As<ScenePopupController>();
    ASSERT_TRUE(onMap) << scene;
    EXPECT_TRUE(onMap->father.As<MainMenu>() == hub.Get()) << scene << " opened from the map";
    onMap->Close();
    engine->StepFor(1);
  }
}

// The look choosers stand inside the hub's frame at every size: the chosen look's panel centred between the back
// button and the edges and clear of both the back button and the side menus' tabs. The skin chooser closes by the
// hub's back button, which stands over it; the card back chooser's close is on that panel, away from the hub's
// settings that looks the same.
TEST_F(HubTest, TheLookChoosersPanelsStandCentredInsideTheFrame) {
  driver->Tap("homeBtn");
  engine->StepFor(1.5f);
  const auto boxOf = [&](const std::string& name) {
    return frontEnd->VisibleWidgets().Find(
        [&](const SeenWidget& seen) { return seen.node && seen.node->Name() == name; });
  };
  for (const std::string opener : {"skins", "backs"}) {
    driver->Tap(opener);
    engine->StepFor(1.5f);
    const bool ownClose = opener == "backs";
    const Handle<Node> close = ownClose ? Scenes::FindNode("close") : Handle<Node>();
    const Handle<Node> name = Scenes::FindNode("selectedName");
    ASSERT_TRUE(name && (close || !ownClose)) << opener;
    const Handle<Node> panel = name->Parent();
    for (const Vec2 size : {Vec2{768, 1024}, Vec2{540, 1260}, Vec2{540, 960}}) {
      Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
      engine->StepFor(0.5f);
      const std::string where = Format("{0} at {1}x{2}", opener, size.x, size.y);
      const List<SeenWidget> drawn = frontEnd->VisibleWidgets();
      const auto placeOf = [&](const Handle<Node>& node) {
        return drawn.Find([&](const SeenWidget& seen) { return seen.node == node; }).place;
      };
      const Rect box = placeOf(panel);
      const Rect back = placeOf(hub->backBtn), settings = boxOf("settings").place;
      EXPECT_NEAR(box.Center().x, size.x / 2, 1) << where;
      EXPECT_FALSE(box.Overlaps(back)) << where;
      if (ownClose) {
        const Rect shut = placeOf(close);
        EXPECT_TRUE(box.Grown(1, 1).Contains(shut.Center())) << where;
        EXPECT_GT(std::abs(shut.Center().y - settings.Center().y), shut.height * 2) << where;
      }
      for (const Handle<SlidePanelMenu>& side : hub->SideMenus()) {
        EXPECT_FALSE(box.Overlaps(placeOf(side->menuBtn->GetNode()))) << where;
      }
    }
    Shot("look-chooser-" + opener);
    driver->Tap(ownClose ? "close" : "backBtn");
    engine->StepFor(1.5f);
  }
}

// A reply's special reward is a reward entry: its pop-up shows the entry's reward under the title its "Name" keys.
TEST_F(HubTest, ASpecialRewardOfAReplyShowsItsEntryUnderItsName) {
  Localization::Set("FEAST_GIFT", "A feast");
  GameServerClient::DefaultRecvFunc({{"SpecialEventReward", Dict{{"Name", "FEAST_GIFT"}, {"Gold", 300}}}});
  engine->StepFor(0.5f);
  const Handle<RewardPopUp> popup = hub->GetTop().As<RewardPopUp>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->title->GetText(), "A feast");
  ASSERT_EQ(popup->Tiles().Count(), 1);
  EXPECT_EQ(popup->Tiles()[0]->itemBox->gemNum->GetText(), "300");
}
