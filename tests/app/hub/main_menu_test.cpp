#include <filesystem>
#include <thread>

#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/hub_fixture.h"
#include "app/hub/room_callbacks.h"
#include "app/hub/scripted_rooms.h"
#include "app/hub/top_bar.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/results/three_card_picker.h"
#include "data/client/game_server_client.h"
#include "data/master/master_quest.h"
#include "data/master/master_records.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/shop_records.h"
#include "features/meta/events/event_buttons.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/social/social_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/shop/banners.h"
#include "features/shop/conditional_package.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/parts/blur_control.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/widgets/cards/menu_card_viewer.h"

TEST_F(HubTest, TheTopBarFollowsThePlayerAndCountsStamina) {
  user->Gold = 12480;
  user->Stamina = 38;
  const int period = MasterTable::Const()->StaminaRechargeTime = 300;
  user->LastStaminaSpent = Util::GetServerTime().AddSeconds(-period - 9.1);
  hub->Send(EPopupMsg::NewUserInfoReceived);
  EXPECT_EQ(hub->topbar->main->staminaTimer->GetText(), "4:50");
  engine->Step();
  driver->Expect("goldPill", "12,480");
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

// With the home open, the chat's tab keeps clear of the home's row of buttons and captions, of the back button and
// of the column of event buttons, at each size.
TEST_F(HubTest, TheChatsTabLeavesTheHomesButtonsAndTheEventColumnFree) {
  driver->Tap("homeBtn");
  engine->StepFor(2);
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    Rect tab;
    List<std::pair<std::string, Rect>> others;
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      const Handle<Node>& node = widget.node;
      if (node->Name() == "chatBtn") tab = widget.place;
      const bool homeRow = node->Parent() && node->Parent()->Name() == "cards";
      if (node->Name() == "cards" || node->Name() == "backBtn" || homeRow || node->IsInside(hub->eventButtonArea))
        others.Add({node->Name(), widget.place});
    }
    ASSERT_FALSE(tab.IsEmpty()) << width << "x" << height;
    ASSERT_GE(others.Count(), 3) << "the home's cards, its caption and the back button";
    for (const auto& [name, place] : others)
      EXPECT_FALSE(tab.Overlaps(place)) << name << " at " << width << "x" << height;
  }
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
  hub->Send(EPopupMsg::EmersiveOff);
  engine->StepFor(0.2f);
  EXPECT_EQ(hub->emersiveMoveTop->LocalPosition().y, 0);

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

// A shake sent by a screen with a world of its own moves that world, no further than its room, and neither the camera
// nor the controls over the world.
TEST_F(HubTest, AShakeMovesTheScreensWorldAndNotItsControls) {
  const auto screen = Scenes::LoadText(R"(<Scene name="Shaken"><UIRoot component="ScenePopupController">
      <Widget name="world" component="ShakeRig" anchor="fill" room="16"/>
      <Button name="control" size="60" anchor="top-left 10 10"/>
    </UIRoot></Scene>)")
                          ->Find<ScenePopupController>();
  screen->customClose = true;
  screen->Open(hub);
  engine->Step();
  const Handle<Node> world = screen->GetNode()->FindDeep("world");
  const Handle<Node> control = screen->GetNode()->FindDeep("control");
  const Handle<Node> camera = hub->cam->GetNode();
  const Vec3 rest = world->LocalPosition();
  const Vec3 controlAt = control->WorldPosition();
  const Vec3 cameraAt = camera->WorldPosition();

  hub->OnMessage(screen.Lock(), EPopupMsg::ShakeCamera, {0.08f});
  float farthest = 0;
  for (int frame = 0; frame < 20; ++frame) {
    engine->Step();
    farthest = std::max(farthest, (world->LocalPosition() - rest).Length());
    EXPECT_EQ(control->WorldPosition(), controlAt);
    EXPECT_EQ(camera->WorldPosition(), cameraAt);
  }
  EXPECT_GT(farthest, 4) << "the shake shows";
  EXPECT_LE(farthest, 16.01f) << "within the room";
  engine->StepFor(1);
  EXPECT_EQ(world->LocalPosition(), rest) << "and ends where it began";

  // Moved by the layout while it shakes, it ends at its new place.
  hub->OnMessage(screen.Lock(), EPopupMsg::ShakeCamera, {0.08f});
  engine->StepFrames(3);
  const Vec3 moved = rest + Vec3{0, 40, 0};
  world->SetLocalPosition(moved);
  engine->StepFor(1);
  EXPECT_EQ(world->LocalPosition(), moved);
}

TEST_F(HubTest, ABadParameterEndsOnlyItsOwnMessage) {
  hub->Send(EPopupMsg::ShakeCamera);
  hub->Send(EPopupMsg::UpdateHomeBtnNoti, {"yes"});
  EXPECT_EQ(std::exchange(log.entries, {}).Count(), 2);
  hub->Send(EPopupMsg::ActivateWorldMapNPCFunc, {"ShowPopup:Nowhere"});
  hub->Send(EPopupMsg::UpdateHomeBtnNoti, {true});
  EXPECT_TRUE(hub->homeBtnNoti->IsActive());
}

TEST_F(HubTest, EventsBringTheirMarksTimersAndButtons) {
  const auto festival = AddEvent({{"Atb", "Gacha"}}, 12.5);
  AddEvent({{"Action", "ShowGacha"}, {"Param", Dict{{"ShowTimerRemainHours", 24}}}}, 30);
  AddEvent({{"Action", "CardCollectEvent"}, {"Param", Dict{{"CardIDs", List<int>{0}}, {"Rewards", List<int>{1}}}}}, 50);
  user->FirstPurchaseRewardState = 1;
  engine->StepFor(1.1f);
  hub->Send(EPopupMsg::NewUserInfoReceived);
  EXPECT_TRUE(hub->legendFest->IsActive() && hub->pickupGachaNoti->IsActive());
  EXPECT_FALSE(hub->legendFestTimer->IsActive() || hub->pickupGachaTimer->IsActive());
  EXPECT_TRUE(hub->cardCollectEventBtnNoti->IsActiveInScene() && hub->firstPurchaseRewardNoti->IsActiveInScene());

  festival->EndDate = InHours(11.9);
  engine->StepFor(1.1f);
  EXPECT_TRUE(hub->legendFestTimer->IsActive());
  Shot("hub-events");
  OpenScreen("GachaMenu");
  hub->ClosePopupsByName("GachaMenu");
  engine->StepFor(1.1f);
  EXPECT_FALSE(hub->pickupGachaNoti->IsActive());
}

TEST_F(HubTest, TheStaminaPostIsAskedAboutOnceInFiveMinutes) {
  offline.calls.Clear();
  user->StaminaPostId = "post";
  user->Stamina = 0;
  user->LastStaminaSpent = Util::GetServerTime();
  hub->UpdateNewFeedNoti();
  hub->UpdateNewFeedNoti();
  ASSERT_EQ(offline.calls.Count(), 1);
  offline.calls[0].finish({.reply = {{"Max", 30}, {"Cur", "30"}}});
  EXPECT_TRUE(hub->newsFeedNoti->IsActive());
}

TEST_F(HubTest, ThePauseMenuLeavesQuittingToItsOpener) {
  ClientUtil::LoadScene("ExitOptionPopup", {}, hub);
  engine->StepFor(0.5f);
  Shot("pause");
  driver->Tap("quit");
  EXPECT_EQ(ScenePopupController::lastMsg, EPopupMsg::OnQuit);
  EXPECT_TRUE(hub->CheckTopPopupName("ExitOptionPopup"));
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

TEST_F(HubTest, TheBottomBarLeadsHomeAndBack) {
  EXPECT_TRUE(driver->IsVisible("mapChosen")) << "the map is where the player is";
  driver->Tap("homeBtn");
  engine->StepFor(2);
  EXPECT_TRUE(hub->CheckTopPopupName("MyHome"));
  EXPECT_FALSE(driver->IsVisible("mapChosen"));
  EXPECT_EQ(SoundManager::Instance()->GetCurMusicClipName(), hub->lobbyBgmClipName);
  EXPECT_FALSE(driver->IsVisible("lastOutpost")) << "the map's shortcuts made way for the home's buttons";
  EXPECT_TRUE(driver->IsVisible("gather"));
  Shot("hub-home");
  driver->Tap("mapBtn");
  engine->StepFor(2);
  EXPECT_EQ(hub->GetPopupCount(), 0);
  EXPECT_TRUE(driver->IsVisible("lastOutpost"));
  EXPECT_EQ(SoundManager::Instance()->GetCurMusicClipName(), "BGM_NEW_WORLDMAP");
  EXPECT_TRUE(driver->IsVisible("mapChosen"));
  EXPECT_EQ(hub->homeBtn->LocalScale().x, 1) << "the home's button stands over its lit twin, whole";
}

TEST_F(HubTest, ADeckChangedFromTheMapReachesTheTable) {
  const Handle<CardTextureBakery> bakery = MainCardTable::Instance->cardTextureBakery;
  ASSERT_FALSE(bakery->IsCaptureDue());
  List<int> cards = user->BattleSetting[0]->CardList;
  std::swap(cards[0], cards[1]);
  WorldMap::Instance->OnMessage(nullptr, EPopupMsg::CardListUpdated, {cards, -1});
  EXPECT_TRUE(bakery->IsCaptureDue());
}

TEST_F(HubTest, OnlyARewardThatCrossesALevelIsCelebrated) {
  user->Level = 9;
  const int64_t ninth = user->GetMaxExp();
  user->Level = 10;
  user->CurrentExp = 3;
  hub->Send(EPopupMsg::OnRewardedUserExp, {3});
  engine->StepFrames(2);
  EXPECT_EQ(hub->GetPopupCount(), 0);
  hub->Send(EPopupMsg::OnRewardedUserExp, {3 + ninth + 1});
  engine->StepFor(3);
  EXPECT_TRUE(hub->CheckTopPopupName("UserLevelUpPopup"));
  EXPECT_EQ(user->Level, 10);
  Shot("hub-level");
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

TEST_F(HubTest, RoomsThatEndAreJoinedAgainUnlessThePlayerWasKicked) {
  ScriptedRooms rooms;
  hub->OnChatRoomLeave(1000, "c1", "s1");
  hub->OnGuildRoomLeave(1004, "g1", "s2");
  EXPECT_TRUE(rooms.asked.Empty()) << "a normal end waits a second";
  engine->StepFor(1.1f);
  EXPECT_EQ(rooms.asked, List<std::string>{"connect chat"});
  rooms.asked.Clear();
  hub->OnChatRoomLeave(4002, "c1", "s1");
  hub->OnGuildRoomLeave(1006, "g1", "s2");
  EXPECT_EQ(rooms.asked, (List<std::string>{"rejoin chat c1 s1", "rejoin guild g1 s2"}));
  const auto errors = log.entries.Where([](const LogEntry& entry) { return entry.level == LogLevel::Error; });
  EXPECT_EQ(errors.Select([](const LogEntry& entry) { return entry.message; }),
            (List<std::string>{"chatRoom.OnLeave (Code : 4002)", "guildRoom.OnLeave (Code : 1006)"}));
  log.entries.Clear();

  rooms.asked.Clear();
  rooms.lobbyJoined = true;
  engine->NotifyPause(true);
  engine->NotifyPause(false);
  EXPECT_EQ(rooms.asked, (List<std::string>{"lobby Pause", "lobby Resume"}));
}

TEST_F(HubTest, AScreenThatFollowsARoomHearsWhatItMissedAndWhatChanges) {
  ScriptedRooms rooms;
  rooms.guildJoined = true;
  rooms.online = Dict{{"b", 1}, {"a", 2}};
  List<std::string> heard;
  const Ref<RoomCallback> guild = New<RoomCallback>();
  guild->onChangeConnectionState = [&](ChatRoomConnection state) { heard.Add(EnumName(state)); };
  guild->onChangeOnlineMemberList = [&](const Dict& members) { heard.Add(Text::Join(members.Keys(), ",")); };
  const Ref<RoomCallback> chat = New<RoomCallback>();
  chat->onChangeConnectionState = guild->onChangeConnectionState;
  hub->SetGuildRoomConnection(ChatRoomConnection::Connected);
  hub->Send(EPopupMsg::RegistGuildRoomCallback, {guild});
  hub->Send(EPopupMsg::RegistChatRoomCallback, {chat});
  // Each ends with the hub's own state; the chat room is not joined yet.
  EXPECT_EQ(heard, (List<std::string>{"Connected", "b,a", "Connected", "Connecting"}));

  heard.Clear();
  hub->GuildRoomStateChange(Dict{{"onlineMembers", Dict{{"c", 1}, {"a", 1}}}});
  hub->GuildRoomStateChange(Dict{{"notice", "hello"}});
  hub->SetChatRoomConnection(ChatRoomConnection::Failed);
  EXPECT_EQ(heard, (List<std::string>{"c,a", "Failed"}));

  hub->Send(EPopupMsg::RegistChatRoomCallback, {Ref<RoomCallback>()});
  hub->SetChatRoomConnection(ChatRoomConnection::Connected);
  EXPECT_EQ(heard.Count(), 2) << "an empty registration only forgets the receiver";
  rooms.asked.Clear();
  DestroyNow(hub->GetNode());
  EXPECT_EQ(rooms.asked, (List<std::string>{"leave guild lobby", "leave guild"}));
}

TEST_F(HubTest, TheChatRoomIsJoinedOnceItsChannelsAreKnown) {
  std::filesystem::create_directories(AppFolders::Data() + "/server");
  File::WriteAtomic(AppFolders::Data() + "/server/remote_config.json",
                    R"({"ChatRoomChannels": ["English", "Korean", 7]})");
  GameServerClient::Instance().InitServerClient({.localBots = 0});
  ScriptedRooms rooms;
  hub->ConnectRooms();
  EXPECT_TRUE(rooms.asked.Empty());
  // The channels come from the server's answer: a busy machine may take seconds for it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (rooms.asked.Empty() && std::chrono::steady_clock::now() < giveUp) {
    engine->StepFor(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rooms.asked, List<std::string>{"connect chat"});
  List<std::string> channels;
  hub->Send(EPopupMsg::GetChatChannels, {CallbackObject<List<std::string>>([&](auto listed) { channels = listed; })});
  EXPECT_EQ(channels, (List<std::string>{"English", "Korean", "7"}));
}

TEST_F(HubTest, TheShortcutLeadsToTheStoryAndScrollsWhenItHoldsMore) {
  const Handle<WorldMapShortcut> shortcut = hub->worldMapShortcut;
  ASSERT_TRUE(shortcut);
  EXPECT_FALSE(shortcut->packmanShop->IsActive() || shortcut->tradeShop->IsActive() ||
               shortcut->dailyReward->IsActive());
  EXPECT_FALSE(shortcut->questScrollHelper->IsActive());
  driver->Tap("lastOutpost");
  engine->StepFor(1);
  // The tap ends where a tap on the chapter ends: in its menu.
  ASSERT_TRUE(hub->GetTop());
  EXPECT_EQ(hub->GetTop()->GetName(), "Outpost");
  hub->GetTop()->Close();
  engine->StepFor(1);

  for (const Handle<Node>& entry : shortcut->grid->GetNode()->Children()) entry->SetActive(true);
  shortcut->UpdateScrollView();
  EXPECT_TRUE(shortcut->questScrollHelper->IsActive());
}

TEST_F(HubTest, ASkipCutOffBeforeItsEndIsShownAgainAtTheNextEntry) {
  const auto skip = New<SkipInfo>();
  skip->Mod = "Outpost";
  skip->BattleSetting = user->BattleSetting[0];
  skip->PreDefinedThreeCards = {2, 11, 20};
  user->SkipInfo = skip;
  hub->OnEnterGame();
  engine->StepFor(2);
  EXPECT_FALSE(driver->IsVisible("multiplier")) << "no multiplier before the cards that make it";
  engine->StepFor(3);
  const auto result = hub->GetTop().As<SkipResult>();
  ASSERT_TRUE(result);
  const auto deck = skip->BattleSetting->CardList;
  EXPECT_EQ(result->threeCardPicker->list.Select([](const Handle<MenuCardViewer>& view) { return view->ci->ID; }),
            (List<int>{deck[2], deck[11], deck[20]}));
  EXPECT_TRUE(result->threeCardPicker->multiplier->Get<Label>()->GetText().starts_with("X "));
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
  const auto ready = New<Handle<OutpostReady>>();
  ClientUtil::LoadScene<OutpostReady>(
      "OutpostReady",
      [this, ready](Handle<OutpostReady> screen) {
        *ready = screen;
        screen->Open(user, MasterTable::Instance().MasterOutpostDungeon[0]);
      },
      hub);
  engine->StepFor(0.5f);
  ASSERT_TRUE(*ready);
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

  hub->Send(EPopupMsg::HideBackBtnUILayer);
  engine->StepFor(0.1f);
  EXPECT_FALSE(pressable()) << "back in the frame";
  EXPECT_FALSE(driver->IsVisible("backBtnDisc"));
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

// The chapter list asks the frame to make room: the side menus take their small form at the left edge, the top bar
// shows the chapters' currencies, and the list ends above the back button.
TEST_F(HubTest, TheChapterListTucksTheSideMenusAwayShowsItsCurrenciesAndLeavesTheBackButtonFree) {
  const auto placeOf = [&](const std::string& name) {
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      if (widget.node->Name() == name) return widget.place;
    }
    ADD_FAILURE() << name << " is not seen";
    return Rect{};
  };
  const float quests = placeOf("diaryBtn").Center().x;
  user->SkipTicket = 7;
  hub->topbar->Apply(user, hub);

  driver->Tap("OutpostList");
  engine->StepFor(3);
  const Handle<OutpostList> list = WorldMap::Instance->outpostList;
  ASSERT_TRUE(list);
  Shot("hub-chapter-list");
  const Rect back = placeOf("backBtn");
  const float unit = back.width / 56;  // the button is 56 units wide
  EXPECT_NEAR(placeOf("diaryBtn").Center().x, quests - 22 * unit, 1) << "the small form";
  List<std::string> shown;
  for (const Handle<Node>& item : hub->topbar->extraGrid->GetNode()->Children()) {
    if (item->IsActive()) shown.Add(item->Name());
  }
  EXPECT_EQ(shown, (List<std::string>{"SoulStone", "DarkPiece", "SkipTicket"}));
  EXPECT_EQ(hub->topbar->extra->skipTicket->GetText(), "7");
  // A press just inside the button's upper edge is the button's, not the list's.
  for (const float inset : {3.0f, back.height / 2}) {
    const Handle<Node> hit = frontEnd->HitTest({back.Center().x, back.Top() - inset});
    EXPECT_TRUE(hit && (hit->IsInside(hub->backBtn) || hub->backBtn->IsInside(hit)))
        << inset << " below its top: " << (hit ? hit->Name() : std::string("nothing"));
  }

  list->Close();
  engine->StepFor(1);
  EXPECT_NEAR(placeOf("diaryBtn").Center().x, quests, 1) << "the full form again";
}

// A deck's stats under the top bar take the place of the friend and feed buttons, which come back when they go.
TEST_F(HubTest, TheFriendAndFeedButtonsMakeWayForADecksStats) {
  hub->Send(EPopupMsg::ShowSocialBtns, {true});
  engine->StepFor(1);
  const auto standing = [&] { return hub->friendBtn->GetNode()->LocalScale().x > 0.99f && driver->IsVisible("mail"); };
  ASSERT_TRUE(standing());
  hub->Send(EPopupMsg::TopBarUserStat, {"Preview", user->BattleSetting[0], {}, {}, {}, -1, {}});
  hub->Send(EPopupMsg::TopBarUserStat, {"Show"});
  engine->StepFor(1);
  EXPECT_EQ(hub->friendBtn->GetNode()->LocalScale().x, 0);
  EXPECT_EQ(hub->newsFeedBtn->GetNode()->LocalScale().x, 0);
  EXPECT_TRUE(driver->IsVisible("mail"));
  hub->Send(EPopupMsg::TopBarUserStat, {"Hide"});
  engine->StepFor(1);
  EXPECT_TRUE(standing());
}

// A screen that asks for the small form of the side buttons has the left edge to itself: the events' column goes, and
// comes back when the last such screen has closed.
TEST_F(HubTest, TheEventsColumnGivesWayToAScreenThatWantsTheLeftEdge) {
  EXPECT_TRUE(hub->eventButtonArea->IsActive());
  const Ref<IPopup> editor = hub.Lock();
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  EXPECT_FALSE(hub->eventButtonArea->IsActive());
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {false});
  EXPECT_TRUE(hub->eventButtonArea->IsActive());
}

// The small form stands the side tabs partly beyond the screen's left edge: no word of a tab is cut there, each tab's
// picture stands whole on the screen, at every size, and the full form brings the words back.
TEST_F(HubTest, TheSideTabsOfTheSmallFormCutNoWordAtTheEdge) {
  const Ref<IPopup> editor = hub.Lock();
  const auto tabOf = [&](const Handle<Node>& node) {
    return hub->SideMenus().Find([&](const Handle<SlidePanelMenu>& menu) {
      return menu && menu->menuBtn && node->IsInside(menu->menuBtn->GetNode());
    });
  };
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFor(1);
    int pictures = 0;
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& seen : widgets.Items()) {
      const Handle<SlidePanelMenu> tab = tabOf(seen.node);
      if (!tab) continue;
      if (!seen.text.empty()) {
        EXPECT_GE(seen.place.Left(), 0) << '"' << seen.text << "\" is cut at " << size.x << "x" << size.y;
      }
      if (!tab->menuBtnIcon || seen.node != tab->menuBtnIcon->GetNode()) continue;
      ++pictures;
      EXPECT_GE(seen.place.Left(), 0) << seen.node->Name() << " at " << size.x << "x" << size.y;
    }
    EXPECT_EQ(pictures, hub->SideMenus().Count([](const auto& menu) { return menu->menuBtn->IsActiveInScene(); }))
        << size.x << "x" << size.y;
  }
  Screen::SetSize(540, 960);
  engine->StepFor(1);
  Shot("hub-side-tabs-small");
  hub->OnMessage(editor, EPopupMsg::SetLeftSideButtonSimpleMode, {false});
  engine->StepFor(1);
  EXPECT_TRUE(hub->diaryMenu->menuBtnText->IsActiveInScene()) << "the full form's words";
}

// A lesson that starts while the diary is open, or while a screen that the diary opened is, waits for both to close
// before it shows anything.
TEST_F(HubTest, ALessonWaitsForTheDiaryAndTheScreensItOpened) {
  MasterTable::Instance().TutorialStep.Clear();
  const auto step = New<TutorialStep>();
  step->Enabled = true;
  step->GroupID = 1;
  step->Tag = "Later";
  step->Func = "WaitTouch";
  MasterTable::Instance().TutorialStep.Add(step);
  const Handle<SlidePanelMenu> diary = hub->diaryMenu;
  diary->slider->Open();
  engine->StepFor(0.6f);
  const auto screen = Scenes::LoadText("<Scene name='Trail'><UIRoot component='ScenePopupController'/></Scene>")
                          ->Find<ScenePopupController>();
  screen->Open(diary);
  diary->slider->Close();
  engine->StepFor(0.6f);
  ASSERT_FALSE(diary->slider->IsOpen());
  ASSERT_TRUE(diary->ExistPopup());

  TutorialSystem::Instance->StartTutorial("Later");
  engine->StepFor(1);
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the diary's screen is open";
  screen->ReqClose();
  engine->StepFor(1);
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Later"));
  TutorialSystem::Instance->StopTutorial();
  MasterTable::Instance().TutorialStep.Clear();
}

// A quest's toast waits while the hub waits: none comes up over its wait box, and the toast comes once it is gone.
TEST_F(HubTest, TheDiarysToastsWaitBehindTheWaitBox) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const Ref<MasterQuest> quest = MasterTable::Instance().MasterQuest.First();
  ASSERT_TRUE(quest);
  hub->WaitBoxOn();
  diary->toast->ShowQuestToast(quest, 0, 1);
  engine->StepFor(1);
  EXPECT_FALSE(diary->toast->IsShowing());
  EXPECT_EQ(diary->toast->QueuedCount(), 1);
  hub->WaitBoxOff();
  engine->StepFor(1);
  EXPECT_TRUE(diary->toast->IsShowing());
}

// A veteran's many event buttons stay in two columns along the left edge, clear of the table's middle, the right-hand
// buttons and the chat's tab, at each size; the columns beyond are dragged in, and a newcomer's few need no drag.
TEST_F(HubTest, TheEventColumnHoldsAnyNumberOfButtonsAlongTheLeftEdge) {
  driver->Tap("homeBtn");
  engine->StepFor(2);
  const List<Handle<Node>> buttons = hub->leftTopBtnGrid->GetNode()->Children().Where(
      [&](const Handle<Node>& one) { return one != hub->eventAttendanceButtonTemplate->GetNode(); });
  ASSERT_GE(buttons.Count(), 10);
  const auto show = [&](int count) {
    hub->Send(EPopupMsg::NewUserInfoReceived);
    for (int i = 0; i < buttons.Count(); ++i) buttons[i]->SetActive(i < count);
    hub->leftTopBtnGrid->Reposition();
    engine->StepFrames(3);
  };
  const auto seen = [&](const Handle<Node>& node) {
    Rect place;
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items())
      if (widget.node == node || widget.node->IsInside(node))
        place = place.IsEmpty() ? widget.place : place.Union(widget.place);
    return place;
  };
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    show(buttons.Count());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const auto named = [&](const std::string& name) {
      const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
      for (const SeenWidget& widget : widgets.Items())
        if (widget.node->Name() == name) return seen(widget.node);
      return Rect{};
    };
    const Rect gear = named("settings"), chat = named("chatBtn");
    ASSERT_FALSE(gear.IsEmpty() || chat.IsEmpty()) << size;
    int hidden = 0;
    for (const Handle<Node>& button : buttons) {
      const Rect place = seen(button);
      if (place.IsEmpty()) {
        ++hidden;
        continue;
      }
      EXPECT_LE(place.Right(), frontEnd->Size().x * 0.36f) << button->Name() << " at " << size;
      EXPECT_FALSE(place.Overlaps(gear) || place.Overlaps(chat)) << button->Name() << " at " << size;
    }
    if (width == 540 && height == 960) EXPECT_GT(hidden, 0) << "a veteran's buttons take more than the edge";
    if (hidden > 0) {
      const Handle<Node> last = buttons.Last();
      ASSERT_TRUE(seen(last).IsEmpty()) << size;
      for (int drag = 0; drag < 6 && seen(last).IsEmpty(); ++drag) {
        const Rect from = seen(buttons.Where([&](const Handle<Node>& one) { return !seen(one).IsEmpty(); }).Last());
        for (int step = 0; step <= 10; ++step) {
          frontEnd->InjectPointer(from.Center() - Vec2{static_cast<float>(step) * 10, 0}, true);
          engine->Step();
        }
        frontEnd->InjectPointer(from.Center() - Vec2{100, 0}, false);
        engine->StepFor(1);
      }
      EXPECT_FALSE(seen(last).IsEmpty()) << "the last button is dragged in, at " << size;
      EXPECT_LE(seen(last).Right(), frontEnd->Size().x * 0.36f) << size;
    }

    show(3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(seen(buttons[i]).IsEmpty()) << buttons[i]->Name() << " at " << size;
  }
}

// A quest's progress toast waits while the wait box or the battle's cover shows, and comes up once they are gone.
TEST_F(HubTest, ProgressToastsWaitBehindTheWaitBoxAndTheBattlesCover) {
  const Handle<DiaryMenu> diary = hub->diaryMenu.As<DiaryMenu>();
  ASSERT_TRUE(diary && diary->toast);
  const Handle<DiaryToast> toast = diary->toast;
  const auto quest = New<MasterQuest>();
  quest->ID = 7;
  quest->Repeat = 5;
  const auto held = [&](const std::function<void()>& cover, const std::function<void()>& lift, const char* what) {
    cover();
    toast->ShowQuestToast(quest, 1, 2);
    engine->StepFor(1);
    EXPECT_FALSE(toast->IsShowing()) << what;
    EXPECT_EQ(toast->QueuedCount(), 1) << what;
    lift();
    engine->StepFor(0.5f);
    EXPECT_TRUE(toast->IsShowing()) << what;
    engine->StepFor(4);
    EXPECT_FALSE(toast->IsShowing()) << what;
  };
  held([&] { hub->WaitBoxOn(); }, [&] { hub->WaitBoxOff(); }, "the wait box");
  held([&] { hub->Send(EPopupMsg::ShowBattleLoading, {true}); },
       [&] { hub->Send(EPopupMsg::ShowBattleLoading, {false}); }, "the battle's cover");
}

// The event column's scroll catches nothing of its own: a tap on a map token in the room between and below its buttons
// reaches the token, for the roads' driver and for a real finger alike, while a drag that starts on a button still
// scrolls the column.
TEST_F(HubTest, ATapOnTheEventColumnsEmptyRoomReachesTheMapsTokenBeneath) {
  const Handle<ScrollView> scroll = hub->leftTopBtnGrid->GetNode()->Parent()->Get<ScrollView>();
  ASSERT_TRUE(scroll);
  const Handle<Camera> camera =
      Camera::All().Find([&](const Handle<Camera>& one) { return one->Sees(scroll->GetNode()->Layer()); });
  ASSERT_TRUE(camera);
  const auto seen = [&](const Handle<Node>& node) {
    Rect place;
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items())
      if (widget.node == node || widget.node->IsInside(node))
        place = place.IsEmpty() ? widget.place : place.Union(widget.place);
    return place;
  };
  const auto in_column = [&](Vec2 point) {
    const std::optional<Vec2> local = camera->ScreenToLocal(point, *scroll->GetNode());
    return local && scroll->LocalRect().Contains(*local);
  };
  const List<Handle<Node>> buttons = hub->leftTopBtnGrid->GetNode()->Children().Where(
      [&](const Handle<Node>& one) { return one != hub->eventAttendanceButtonTemplate->GetNode(); });
  const auto show = [&](int count) {
    hub->Send(EPopupMsg::NewUserInfoReceived);
    for (int i = 0; i < buttons.Count(); ++i) buttons[i]->SetActive(i < count);
    hub->leftTopBtnGrid->Reposition();
    engine->StepFrames(3);
  };
  int reached = 0;
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const int count : {3, buttons.Count()}) {
      show(count);
      const List<Rect> shown = buttons.Select(seen).Where([](const Rect& one) { return !one.IsEmpty(); });
      for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
        const Vec2 point = seen(token->GetNode()).Center();
        if (!in_column(point) || shown.Any([&](const Rect& one) { return one.Contains(point); })) continue;
        const std::string where = token->GetNode()->Name() + " with " + std::to_string(count) + " at " + size;
        EXPECT_NO_THROW(driver->Grab(token->GetNode()->Name())) << where;
        EXPECT_TRUE(Input::Pressed() && Input::Pressed()->IsInside(token->GetNode())) << where;
        Input::CancelPress();
        driver->LetGo();
        ++reached;
      }
    }

    // A veteran's column is dragged sideways by a drag that starts on one of its buttons.
    const Rect from = buttons.Select(seen).Where([](const Rect& one) { return !one.IsEmpty(); }).Last();
    const float before = scroll->Scroll().x;
    for (int step = 0; step <= 10; ++step) {
      frontEnd->InjectPointer(from.Center() - Vec2{static_cast<float>(step) * 8, 0}, true);
      engine->Step();
    }
    frontEnd->InjectPointer(from.Center() - Vec2{80, 0}, false);
    engine->StepFor(1);
    if (width == 540 && height == 960) EXPECT_GT(scroll->Scroll().x, before + 20) << size;
    scroll->ResetPosition();
  }
  EXPECT_GT(reached, 0) << "no token lies under the column's empty room at any size";
}

// The left edge's column of events, its banners and the chat's tab keep their place over the island at any height,
// as the map's camera keeps the island in the middle, so that no name of the map lies under them and each caption is
// read whole: with a newcomer's buttons and a veteran's, at each size, and again after the window changes its height.
TEST_F(HubTest, NoNameOfTheMapLiesUnderTheEventColumnOrTheChatsTab) {
  const List<Handle<Node>> buttons = hub->leftTopBtnGrid->GetNode()->Children().Where(
      [&](const Handle<Node>& one) { return one != hub->eventAttendanceButtonTemplate->GetNode(); });
  const auto show = [&](int count) {
    hub->Send(EPopupMsg::NewUserInfoReceived);
    for (int i = 0; i < buttons.Count(); ++i) buttons[i]->SetActive(i < count);
    hub->leftTopBtnGrid->Reposition();
    engine->StepFrames(3);
  };
  const auto within = [](const Handle<Node>& node, const Handle<Node>& root) {
    return node == root || node->IsInside(root);
  };
  const auto name_of = [](const Handle<Node>& node) -> Handle<Node> {
    for (Handle<Node> one = node; one; one = one->Parent()) {
      const Handle<Node> owner = one->Parent();
      const bool words = one->Name() == "title" || one->Name() == "timer";
      if (words && owner && (owner->Get<GameContentToken>() || owner->Get<WorldMapNpcUI>())) return one;
    }
    return {};
  };
  show(buttons.Count());
  Shot("hub-event-column-veteran");
  const Handle<Node> banner = hub->banner->GetNode();
  const auto check = [&](const std::string& size, int count) {
    show(count);
    // Every token of the map shows its name and its time, those of events that are not running and the locked ones
    // too.
    for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>(Search::WithInactive)) {
      token->GetNode()->SetActive(true);
      if (const Handle<Node> title = token->GetNode()->Find("title")) title->SetActive(true);
      if (const Handle<Label> timer =
              token->GetNode()->Find("timer") ? token->GetNode()->Find("timer")->Get<Label>() : Handle<Label>()) {
        timer->SetActive(true);
        timer->SetText("12d 23h");
      }
    }
    engine->StepFrames(2);
    Map<Handle<Node>, Rect> names, covers;  // by the name's title, by the button, banner or tab
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      const auto add = [&](Map<Handle<Node>, Rect>& to, const Handle<Node>& key) {
        to.Set(key, to.Contains(key) ? to[key].Union(widget.place) : widget.place);
      };
      if (const Handle<Node> name = name_of(widget.node)) add(names, name);
      for (const Handle<Node>& button : buttons)
        if (within(widget.node, button)) add(covers, button);
      if (within(widget.node, banner)) add(covers, banner);
      if (widget.node->Name() == "chatBtn") add(covers, widget.node);
    }
    ASSERT_GE(names.Count(), 20) << size;
    ASSERT_GE(covers.Count(), std::min(count, 4) + 2)
        << "the buttons that show, the banners and the chat's tab at " << size;
    for (const auto& [cover, over] : covers) {
      for (const auto& [name, place] : names) {
        const Handle<Node> owner = name->Parent()->Get<WorldMapNpcUI>() ? name->Parent()->Parent() : name->Parent();
        EXPECT_FALSE(over.Overlaps(place)) << cover->Name() << " lies over the name of " << owner->Name() << " with "
                                           << count << " buttons at " << size;
      }
    }
  };
  for (const auto& [width, height] :
       {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    check(size, 3);
    check(size, buttons.Count());
  }
}
