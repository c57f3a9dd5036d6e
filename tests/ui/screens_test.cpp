#include "ui/framework/boxes/input_boxes.h"
#include "ui/framework/boxes/npc_func.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

using testing::ElementsAre;

TEST_F(ScreenTest, MessagesClimbThroughAClosedFatherButNoticesDoNot) {
  const Ref<ScenePopupController> outer = Open("Layered").Lock();
  EXPECT_EQ(outer->GetTop(), outer);
  ClientUtil::ShowPopupBox("Inner", outer);
  Settle();
  const Handle<OkPopupBox> inner = Top<OkPopupBox>();
  EXPECT_EQ(outer->GetTop(), inner.Lock());
  EXPECT_EQ(hub->GetPopups().Count(), 2);

  hub->heard.Clear();
  outer->CloseCallback = [&] { hub->heard.Add(outer->sceneClosed ? "too late" : "callback"); };
  outer->Close();
  Settle();
  ASSERT_TRUE(outer->IsDestroyed());
  inner->Send(EPopupMsg::UserInfoUpdated);
  inner->Send(EPopupMsg::GoNext, {7});
  inner->Request(New<CameraBlurRequest>(true));
  driver->Back();
  outer->Close();  // as a late reply might
  EXPECT_THAT(hub->heard.Items(), ElementsAre("callback", "Closed Layered", "GoNext PopupBox 7", "Closed PopupBox",
                                              "too late", "Closed Layered"));
  EXPECT_EQ(hub->requests.Count(), 1);
  EXPECT_TRUE(hub->GetPopups().Empty());
}

TEST_F(ScreenTest, PanelsMoveTogetherAndANewScreenEndsUpInFront) {
  const auto first = Open("Layered");
  first->SetSort(5);
  first->SetDepth(20);
  first->ApplySceneSortAndDepth("Top", first->kUnchanged, first->kUnchanged, first->kUnchanged);
  EXPECT_THAT(first->GetPanels().Take(3).Select([](auto panel) { return panel->sortingOrder; }).Items(),
              ElementsAre(5, 7, 10));
  EXPECT_EQ(first->maxSortOrder, 10);
  EXPECT_EQ(first->GetMaxDepth(), 25);

  const auto second = Open("Layered", [](auto screen) { screen->SetSort(0); });
  EXPECT_TRUE(Input::HitTest({270, 480})->IsInside(second));
  const auto third = Open("Layered", [](auto screen) { screen->mayOpenBehind = true; });
  EXPECT_FALSE(Input::HitTest({270, 480})->IsInside(third));
}

// A figure standing on a card sorts above every panel of its order: a pop-up over the card hides the figure too.
TEST_F(ScreenTest, AScreenOpenedOverAFigureIsDrawnInFrontOfIt) {
  const Ref<Scene> card = Scenes::LoadText(R"(<Scene name="Card"><UIRoot component="ScenePopupController">
      <Panel sortingLayer="Card" sortingOrder="10"><SpriteRenderer sprite="Gold" pixelsPerUnit="1" sortingLayer="Card"
      sortingOrder="14"/></Panel></UIRoot></Scene>)");
  card->Find<ScenePopupController>()->Open(hub);
  const auto over = Open<ScenePopupController>("Layered");
  for (const Handle<Panel>& panel : over->GetPanels()) {
    EXPECT_EQ(SortingLayerRank(panel->sortingLayer), SortingLayerRank("Card"));
    EXPECT_GT(panel->sortingOrder, 14);
  }
}

// A figure behind on a lower layer than the screen's panels end on is behind them already: its order, raised over,
// would be carried up to their layer and over what stands there, such as a lesson's cover.
TEST_F(ScreenTest, AScreenOpenedOverAFigureOfALowerLayerKeepsItsOrdersOnTheLayerItEndsOn) {
  const Ref<Scene> behind = Scenes::LoadText(R"(<Scene name="Battle"><UIRoot component="ScenePopupController">
      <Panel sortingLayer="Top" sortingOrder="0"/><Panel sortingLayer="Card" sortingOrder="140"><SpriteRenderer
      sprite="Gold" pixelsPerUnit="1" sortingLayer="Card" sortingOrder="14002"/></Panel></UIRoot></Scene>)");
  behind->Find<ScenePopupController>()->Open(hub);
  const auto over = Open<ScenePopupController>("Layered");
  for (const Handle<Panel>& panel : over->GetPanels()) {
    EXPECT_EQ(SortingLayerRank(panel->sortingLayer), SortingLayerRank("Top"));
    EXPECT_LT(panel->sortingOrder, 9000) << "under a cover on the layer it ends on";
  }
}

TEST_F(ScreenTest, ADoubleTapOpensOneScreenAndNoFailureLeavesTheLoaderStuck) {
  for (int tap = 0; tap < 2; ++tap) ClientUtil::LoadScene("Layered", {}, hub, {}, false);
  Settle();
  EXPECT_EQ(hub->GetPopups().Count(), 1);

  const auto fail = [](auto) { throw Error("cannot fill"); };
  for (const std::string scene : {"Layered", "Broken", "Missing"}) {
    const RoutineHandle wait = hub->StartRoutine(ClientUtil::LoadSceneAndWait(scene, fail, hub));
    Settle();
    EXPECT_FALSE(wait.IsRunning()) << scene;
    EXPECT_FALSE(ClientUtil::IsSceneLoading()) << scene;
    EXPECT_FALSE(ClientUtil::IsAnySceneLoading()) << scene;
  }
  EXPECT_EQ(TakeErrors().Count(), 2);
  // Nor a scene without the controller asked for, which asks for another as it comes: the flag is the first's.
  bool came = false;
  ClientUtil::LoadScene<OkPopupBox>(
      "Layered",
      [&](auto) {
        came = true;
        ClientUtil::LoadScene("Layered", {}, hub);
      },
      hub);
  for (int frame = 0; frame < 10 && !came; ++frame) engine->StepFrames(1);
  ASSERT_TRUE(came);
  EXPECT_FALSE(ClientUtil::IsSceneLoading()) << "cleared by the first to come";
  EXPECT_TRUE(ClientUtil::IsAnySceneLoading()) << "the second is on its way";
  Settle();
  EXPECT_FALSE(ClientUtil::IsAnySceneLoading());
  EXPECT_TRUE(TakeErrors().Empty()) << "a scene without the controller asked for opens nothing, quietly";
  EXPECT_THAT(TakeNotYetRequests().Items(), ElementsAre("the screen Missing"));
}

// A screen asked for with no one to answer opens all the same, with no father, and the loader reports it.
TEST_F(ScreenTest, AScreenAskedForWithNoListenerOpensWithoutAFatherAndIsReported) {
  Handle<ScenePopupController> opened;
  ClientUtil::LoadScene("Layered", [&](auto screen) { opened = screen; }, nullptr);
  Settle();
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->father);
  EXPECT_EQ(TakeErrors(), List<std::string>{"ClientUtil.LoadScene의 listener가 null"});
  opened->Request(New<CameraBlurRequest>(true));  // nobody to ask, and no crash
  EXPECT_TRUE(hub->requests.Empty());
}

// While the loader listens, a scene that came by another road than its own is reported; its own loads are not.
TEST_F(ScreenTest, TheLoaderReportsScenesThatNobodyAskedItFor) {
  ClientUtil::InitSceneLoadedFunc();
  ClientUtil::InitSceneLoadedFunc();  // listens once
  Scenes::Load("Layered");
  Settle();
  Open("Layered");
  Settle();
  EXPECT_EQ(TakeErrors(), List<std::string>{"Layered에 해당하는 SceneLoaded 콜백이 없음"});
  ClientUtil::ClearSceneLoadedFunc();
  Scenes::Load("Layered");
  Settle();
  EXPECT_TRUE(TakeErrors().Empty());
}

// A screen that asks for another and closes before its scene has loaded: the new screen is not opened unfilled, with
// no one to answer it. One asked for by a screen that stays opens as ever.
TEST_F(ScreenTest, AScreenAskedForByOneThatClosedWhileItLoadedIsNotOpened) {
  for (const bool asksAndCloses : {true, false}) {
    const Ref<ScenePopupController> asker = Open("Layered").Lock();
    int filled = 0;
    int failed = 0;
    auto request = ClientUtil::ScreenRequest::For<OkPopupBox>("PopupBox", [&](auto) { ++filled; }, asker);
    request.failCallback = [&] { ++failed; };
    ClientUtil::OpenScreen(request);
    if (asksAndCloses) asker->Close();
    Settle();
    EXPECT_EQ(filled, asksAndCloses ? 0 : 1) << asksAndCloses;
    EXPECT_EQ(failed, asksAndCloses ? 1 : 0) << asksAndCloses;
    EXPECT_EQ(static_cast<bool>(Scenes::Find<OkPopupBox>()), !asksAndCloses) << asksAndCloses;
    EXPECT_FALSE(ClientUtil::IsSceneLoading());
    EXPECT_FALSE(ClientUtil::IsAnySceneLoading());
    if (!asksAndCloses) Scenes::Find<OkPopupBox>()->Close();
    if (!asker->sceneClosed) asker->Close();
    Settle();
  }
}

TEST_F(ScreenTest, AWaitEndsWhenItsScreenIsGone) {
  int finished = 0;
  const auto request = ClientUtil::ScreenRequest::For<OkPopupBox>("PopupBox", {}, hub);
  hub->StartRoutine(ClientUtil::OpenScreenAndWait(request, [&] { ++finished; }));
  Settle();
  EXPECT_EQ(finished, 0);
  driver->Tap("ok");
  Settle();
  EXPECT_EQ(finished, 1);
}

TEST_F(ScreenTest, AnInnerPopupOpensOnceAndLeavesTheListsWithItsScreen) {
  const auto screen = Open("Layered");
  const auto box = screen->GetInChildren<InputStringPopup>(Search::WithInactive);
  std::string submitted;
  for (int i = 0; i < 2; ++i) box->Open(screen, [&](std::string text) { submitted = text; });
  EXPECT_EQ(hub->GetPopups().Count(), 2);
  driver->WaitFor("inputBox");
  driver->Tap("inputBox");
  driver->Type("  ");
  EXPECT_FALSE(box->okBtn->IsInteractable());
  driver->Type("Embers ");
  Shot("input");
  driver->Tap("okBtn");
  EXPECT_EQ(submitted, "Embers");
  EXPECT_FALSE(box->IsOpen());

  screen->GetInChildren<SelectLanguage>(Search::WithInactive)->Open(screen);
  driver->WaitFor("English/Selected");
  Shot("languages");
  hub->heard.Clear();
  screen->Close();
  Settle();
  EXPECT_THAT(hub->heard.Items(), ElementsAre("Closed Layered", "Closed languages"));
  // Unloaded with its screen while open, the language list says so in the log.
  EXPECT_THAT(TakeErrors(), ElementsAre("PopupContorller를 닫을 떄 Close 함수를 사용하시오\nlanguages"));
}

// A screen hides under the screens that it names as covering it, and under no other; it comes out when the cover
// closes, unless it was closed meanwhile.
TEST_F(ScreenTest, AScreenHidesUnderItsCoversAndComesOutWhenTheyClose) {
  const auto screen = Open<StandInCoveredScreen>("StandInCoveredScreen");
  ClientUtil::ShowPopupBox("Over it", screen);
  Settle();
  EXPECT_TRUE(screen->GetNode()->IsActive()) << "a box covers nothing";
  Top()->Close();
  Settle();
  EXPECT_EQ(screen->uncovered, 0);

  ClientUtil::LoadScene("Layered", {}, screen);
  Settle();
  EXPECT_FALSE(screen->GetNode()->IsActive());
  Top()->Close();
  Settle();
  EXPECT_TRUE(screen->GetNode()->IsActive());
  EXPECT_EQ(screen->uncovered, 1);

  ClientUtil::LoadScene("Layered", {}, screen);
  Settle();
  const Handle<ScenePopupController> cover = Top();
  const Ref<StandInCoveredScreen> closed = screen.Lock();
  closed->Close();
  cover->Close();
  Settle();
  EXPECT_EQ(closed->uncovered, 1) << "a closed screen stays closed";
}

TEST_F(ScreenTest, TheTextBoxReportsWhatWasTypedAndStaysOpen) {
  Open<TextInputPopup>("TextInputPopup", [](auto box) {
    box->title->SetText("Your name");
    box->desc->SetText("Other players will see it.");
  });
  driver->Tap("nameInput");
  driver->Type(" Ada");
  Shot("text-input");
  driver->Tap("okBtn");
  EXPECT_EQ(hub->heard.Last(), "TextInput TextInputPopup  Ada");
}

// A box in the middle of the dimmed screen closes on a tap of the dim only where its screen says so; elsewhere the tap
// is swallowed, and the box stays until its own button, the back key or the hub's back button closes it.
TEST_F(ScreenTest, ATapOnTheDimClosesOnlyTheBoxesWhoseScreenSaysSo) {
  struct Case {
    const char* scene;
    bool closes;
  };
  for (const Case& box :
       {Case{"UserActionLog", true}, Case{"GuildBattleScoreBoard", false}, Case{"ShopBuyPopup", false},
        Case{"DamageAbyssCrackBossPopup", false}, Case{"ComfortLevelSetting", false}, Case{"UserTitleBookPopup", false},
        Case{"IapPopup", false}, Case{"StoryOpenNotiPopup", false}, Case{"OptionPopup", true},
        Case{"RankRewardListPopup", false}}) {
    const Handle<ScenePopupController> screen = Open(box.scene);
    ASSERT_TRUE(screen) << box.scene;
    const Vec2 corner{2, 2};
    const Handle<Node> hit = frontEnd->HitTest(corner);
    ASSERT_TRUE(hit && hit->Name() == "dim" && hit->IsInside(screen)) << box.scene << ": the corner is not its dim";
    frontEnd->InjectPointer(corner, true);
    engine->StepFor(0.05f);
    frontEnd->InjectPointer(corner, false);
    Settle();
    EXPECT_EQ(!screen || screen->sceneClosed, box.closes) << box.scene;
    if (screen && !screen->sceneClosed) screen->ScenePopupController::Close();  // the plain close, sending nothing
    Settle();
  }
}

TEST_F(ScreenTest, ChoosingWhatACharacterOffersIsNoDismissal) {
  std::string calls;
  const auto note = [&](std::string what) { return [&calls, what] { calls += what; }; };
  const auto trade = New<NpcFuncInfo>();
  trade->icon = "Gold";
  trade->desc = "Trade";
  trade->onClick = note("trade ");
  const auto fill = [&](Handle<NpcFuncSelector> box) {
    box->Apply({trade, trade}, note("closed "), note("dismissed "));
  };

  Open<NpcFuncSelector>("NpcFuncSelector", fill);
  Shot("npc-offers");
  driver->Tap("func#2");
  Open<NpcFuncSelector>("NpcFuncSelector", fill);
  driver->Back();
  EXPECT_EQ(calls, "closed trade closed dismissed ");
}

TEST_F(ScreenTest, AConnectedPlayerWaitsBehindTheWaitBox) {
  Connect();
  bool answered = false;
  GameServerClient::Instance().SetRepresentCard(0, [&](bool, Dict&) { answered = true; });
  driver->WaitUntil([&] { return answered; }, "the reply");
  EXPECT_THAT(hub->heard.Items(), ElementsAre(testing::StartsWith("Opened"), testing::StartsWith("Closed")));
}

}  // namespace
