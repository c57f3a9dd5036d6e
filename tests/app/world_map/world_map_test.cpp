#include "app/world_map/map_fixture.h"
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/npcs/world_map_npc_ui.h"
#include "app/world_map/outpost_list.h"
#include "app/world_map/road_graph.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/tokens/outpost_token.h"
#include "app/world_map/tokens/world_map_token.h"
#include "base/localization.h"
#include "core/local_text.h"
#include "core/time_text.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_quest.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "features/modes/reddragon/red_dragon_menu.h"
#include "features/modes/story/story_menu.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/clip.h"
#include "platform/scene/front_end.h"
#include "platform/scene/rest.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/pointer_hit.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/parts/content_blocker.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/widgets/guide_popup.h"

TEST_F(WorldMapTest, PansWithinItsBoundsAndZoomsBackToWhereItWas) {
  Shot("overview");
  // The middle of the map holds a token, which hands a drag on to the map as the bare ground does.
  driver->Drag("TimedExpedition", "OutpostList");
  engine->StepFor(3);
  const Vec3 panned = map->camHolder->LocalPosition();
  EXPECT_NEAR(panned.y, map->CameraSetting()->top, 1);

  map->SelectWorldMapToken("Outpost", -1);
  engine->StepFor(3);
  Shot("close");
  EXPECT_TRUE(map->zoomIn && driver->IsVisible("Outpost1") && !driver->IsVisible("Outpost2"));
  EXPECT_NEAR(map->camDist->LocalPosition().z, -map->cameraDraggableTarget->zoomInSetting->camDist, 1);

  driver->Back();
  engine->StepFor(1);
  EXPECT_FALSE(map->zoomIn || map->userCharacter->IsActive());
  EXPECT_NEAR((map->camHolder->LocalPosition() - panned).Length(), 0, 1);
  EXPECT_TRUE(map->cameraDraggableTarget->IsEnabled() && map->cameraDragTarget->IsEnabled());
}

// A screen's tilt of the view changes its pitch and keeps its heading; a flight sets the whole turn.
TEST_F(WorldMapTest, ATiltTurnsOnlyThePitchAndAFlightTheWholeView) {
  map->camAngle->SetLocalEuler({30, 12, 4});
  map->OnMessage(nullptr, EPopupMsg::MoveWorldMapCamera, {-40.0f, 800.0f, 0.2f});
  engine->StepFor(1);
  const Vec3 tilted = map->camAngle->LocalEuler();
  EXPECT_NEAR(tilted.x, map->CameraSetting()->camAngle, 1e-3);
  EXPECT_NEAR(tilted.y, 12, 1e-3);
  EXPECT_NEAR(tilted.z, 4, 1e-3);
  EXPECT_NEAR(map->camOffset->LocalPosition().y, -40, 1e-3);

  map->MoveCamera(map->camHolder->WorldPosition(), map->CameraSetting(), 0.2f);
  engine->StepFor(1);
  EXPECT_NEAR((map->camAngle->LocalEuler() - Vec3{map->CameraSetting()->camAngle, 0, 0}).Length(), 0, 1e-3);
}

// The close view of the chapters takes the mode tokens' names away and their taps with them, and the times written
// under the names go unseen with them; a time stays running as its owner set it. The overview gives them back.
TEST_F(WorldMapTest, TheCloseViewHidesTheTokensNamesWithTheirTimesAndTheOverviewShowsThemAgain) {
  List<Handle<GameContentToken>> named;
  List<Handle<Label>> timers;
  for (const Handle<GameContentToken>& token : map->modTokens) {
    if (!token->IsActiveInScene()) continue;
    if (token->title && token->title->IsActiveInScene()) named.Add(token);
    const Handle<Node> timer = token->GetNode()->FindDeep("timer");
    if (!timer || !timer->Get<Label>()) continue;
    timer->SetActive(true);
    timer->Get<Label>()->SetText("7d 14h");
    timers.Add(timer->Get<Label>());
  }
  map->UpdateGameModTokens();  // the times that the tokens' owners keep
  engine->StepFrames(2);
  timers = timers.Where([](const Handle<Label>& timer) { return timer->IsActiveInScene(); });
  ASSERT_GE(named.Count(), 10);
  ASSERT_FALSE(timers.Empty());
  const auto tappable = [](const GameContentToken& token) {
    const Handle<Button> button = token.GetInChildren<Button>(Search::WithInactive);
    return button && button->IsEnabled();
  };

  map->SelectWorldMapToken("Outpost", -1);
  engine->StepFor(3);
  for (const Handle<GameContentToken>& token : named) {
    EXPECT_FALSE(token->title->IsActive()) << token->GetNode()->Name();
    EXPECT_FALSE(tappable(*token)) << token->GetNode()->Name();
  }
  // A countdown keeps running, unseen with the name it stands under: no stray time lies on the close view.
  for (const Handle<Label>& timer : timers) {
    EXPECT_TRUE(timer->IsActive()) << timer->GetNode()->Parent()->Name();
    EXPECT_FALSE(timer->IsActiveInScene()) << timer->GetNode()->Parent()->Name();
  }

  driver->Back();
  engine->StepFor(1);
  for (const Handle<GameContentToken>& token : named) {
    EXPECT_TRUE(token->title->IsActive()) << token->GetNode()->Name();
    EXPECT_TRUE(tappable(*token)) << token->GetNode()->Name();
  }
  for (const Handle<Label>& timer : timers) EXPECT_TRUE(timer->IsActiveInScene()) << timer->GetNode()->Name();
}

// A change of language names the shown mode tokens again, and the chapters' tokens too while their root is hidden.
TEST_F(WorldMapTest, TheTokensAreNamedAgainInANewLanguage) {
  List<Handle<GameContentToken>> named;
  for (const Handle<GameContentToken>& token : map->gameModTokens) {
    if (token->mom && token->title && token->IsActiveInScene() && !token->gameMod->Name.empty()) named.Add(token);
  }
  const Handle<OutpostToken> chapter =
      map->outpostTokens.Find([](const Handle<OutpostToken>& token) { return token->mom && token->IsActive(); });
  ASSERT_GE(named.Count(), 5);
  ASSERT_TRUE(chapter && !map->outpostRoot->IsActive());
  std::string csv = "KEY,English,Korean\n";
  for (const auto& key : {named[0]->gameMod->Name, named[1]->gameMod->Name, chapter->gameMod->Name}) {
    csv += key + ",English name,Korean name\n";
  }
  Localization::LoadCsv(csv, Localization::Load::Merge);
  const ScopeExit back([] { Localization::SetLanguage("English"); });

  Localization::SetLanguage("Korean");
  engine->StepFrames(2);
  EXPECT_EQ(named[0]->title->GetText(), "Korean name");
  EXPECT_EQ(named[1]->title->GetText(), "Korean name");
  EXPECT_EQ(chapter->title->GetText(), Format("{0}. Korean name", chapter->gameMod->ModID + 1));
}

TEST_F(WorldMapTest, TheAvatarWalksTheRoadsToTheChosenChapter) {
  ClearChapters(2);
  map->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  EXPECT_NEAR(RevealedAreas(), 2, 1e-3);
  Screen::SetSize(768, 1024);
  Settle();
  Shot("progress");
  OpenChapterList();
  EXPECT_TRUE(AvatarIsAt(2));
  Shot("third");

  const Ref<WorldMapPath> home = map->FindPath(Chapter(0));
  EXPECT_TRUE(home->nodes.Any([&](const Ref<WorldMapNode>& node) { return node->obj == Chapter(1)->GetNode(); }));
  EXPECT_FALSE(map->FindPath(Chapter(2)));
  driver->Tap("chapter#1");
  engine->StepFor(3);
  EXPECT_TRUE(AvatarIsAt(0));
}

// The server's switch of the chapters takes each chapter off the close view with the road that leads to it, and
// undoing it brings back what the player's progress shows.
TEST_F(WorldMapTest, SwitchedOffChaptersLeaveNoRoadDrawn) {
  const ScopeExit switchedOn([] { ContentBlocker::Apply({}); });
  ClearChapters(2);
  map->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  OpenChapterList();
  const auto roads = map->GetNode()->GetAllInChildren<RoadTokenGroup>(Search::WithInactive);
  ASSERT_EQ(roads.Count(), 4);
  const auto shown = [&] {
    List<std::string> names;
    for (const Handle<OutpostToken>& chapter : map->outpostTokens) {
      if (chapter->IsActiveInScene()) names.Add(chapter->GetNode()->Name());
    }
    for (const Handle<RoadTokenGroup>& road : roads) {
      if (road->GetNode()->IsActiveInScene()) names.Add(road->GetNode()->Name());
    }
    return names;
  };
  const List<std::string> progress{"Outpost1", "Outpost2", "Outpost3", "road2", "road3"};
  EXPECT_EQ(shown(), progress);

  ContentBlocker::Apply({std::string("Outpost")});
  engine->StepFrames(2);
  Shot("chapters-switched-off");
  EXPECT_EQ(shown(), List<std::string>());
  ContentBlocker::Apply({});
  engine->StepFrames(2);
  EXPECT_EQ(shown(), progress);
}

TEST_F(WorldMapTest, TheChosenChaptersEnterButtonAndQuestMarkPopInOnceTheCameraIsHalfWay) {
  ClearChapters(2);
  map->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  const Handle<OutpostToken> first = Chapter(0);
  first->questIcon = Node::Create("quest")->Add<TooltipBtn>();
  first->questIcon->GetNode()->SetParent(first->selectedUI, Keep::LocalPose);
  OpenChapterList();
  driver->Tap("chapter#1");
  engine->Step();
  EXPECT_FALSE(first->selectedUI->IsActive()) << "the panel waits for the camera";
  for (int frame = 0; frame < 1800 && !first->selectedUI->IsActive(); ++frame) engine->Step();
  ASSERT_TRUE(first->selectedUI->IsActive());
  for (const Handle<Node>& part : {first->enterBtn, first->questIcon->GetNode()}) {
    EXPECT_LT(part->LocalScale().x, 1) << part->Name() << " pops in";
  }
  engine->StepFor(1);
  for (const Handle<Node>& part : {first->enterBtn, first->questIcon->GetNode()}) {
    EXPECT_FLOAT_EQ(part->LocalScale().x, 1) << part->Name();
  }
}

// The panel of a hard level holds every one of its effects, one a line, at every shape of screen, below the level
// buttons it speaks of and clear of the chapters' rows.
TEST_F(WorldMapTest, AHardLevelsPanelHoldsAllItsEffects) {
  ClearChapters(5);
  user->ModStarRecord->HardOutpost1 = List<int>::Filled(30, 3);
  user->ModClearRecord->HardOutpost1 = List<int>::Filled(30, 6);
  map->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
  OpenChapterList();
  const Ref<OutpostList> list = map->outpostList.Lock();
  for (const int level : {1, 2}) {
    list->ChangeHardLevel(level);
    engine->StepFor(2);
    ASSERT_TRUE(list->hardModeDescRoot->IsActive());
    const std::string& desc = list->hardModeDesc->GetText();
    const int lines = static_cast<int>(std::count(desc.begin(), desc.end(), '\n')) + 1;
    EXPECT_EQ(lines, level == 1 ? 3 : 5) << "level " << level;
    for (const auto [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(2);
      EXPECT_FALSE(list->hardModeDesc->IsTruncated()) << "level " << level << " at " << width << "x" << height;
      Rect panel;
      // Nor over the chapters' rows beside them, their plates or their names.
      const Handle<Node> chapters = list->GetNode()->FindDeep("scrollView");
      ASSERT_TRUE(chapters);
      List<std::pair<std::string, Rect>> buttons;
      for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
        const std::string& name = seen.node->Name();
        if (seen.node == list->hardModeDescRoot) panel = seen.place;
        const bool chapterRow = seen.node->IsInside(chapters) && (name == "chapter" || !seen.text.empty());
        if (name == "level0" || name == "level1" || name == "level2" || chapterRow) buttons.Add({name, seen.place});
      }
      ASSERT_FALSE(panel.IsEmpty()) << width << "x" << height;
      ASSERT_GT(buttons.Count(), 3) << width << "x" << height;
      for (const auto& [name, place] : buttons)
        EXPECT_FALSE(panel.Overlaps(place)) << "the panel over " << name << " at " << width << "x" << height;
    }
    Screen::SetSize(540, 960);
    Shot(Format("hard-level-{0}", level));
  }
}

TEST_F(WorldMapTest, TheShortestRoadWinsAndNoRoadMeansStayingPut) {
  WorldMapGraph graph;
  for (Vec3 place : {Vec3{0, 0, 0}, {4, 0, 0}, {2, 9, 0}, {1, 0, 0}, {3, 0, 0}, {7, 7, 0}}) {
    graph.Add(Node::Create("place"))->obj->SetLocalPosition(place);
  }
  const List<Ref<WorldMapNode>>& at = graph.nodes;
  for (auto [a, b] : {std::pair{0, 2}, {2, 1}, {0, 3}, {3, 4}, {4, 1}}) WorldMapGraph::Link(at[a], at[b]);
  const Ref<WorldMapPath> path = graph.GetShortestPath(at[0], at[1]);
  EXPECT_TRUE((path->nodes == List<Ref<WorldMapNode>>{at[0], at[3], at[4], at[1]}));
  EXPECT_FLOAT_EQ(path->length, 4);
  EXPECT_EQ(graph.GetShortestPath(at[0], at[5])->nodes.Count(), 1);
  EXPECT_TRUE(graph.FindClosestNode({2, 0, 0}) == at[3]);
}

TEST_F(WorldMapTest, WithoutAHubTheMapStillHandlesWhatItIsSent) {
  map->SetFather(nullptr);
  const float before = RevealedAreas();
  map->OnMessage(nullptr, EPopupMsg::HoldUpdateGameModTokens, {});
  ClearChapters(3);
  map->UpdateWorldMapProgress(user);
  EXPECT_FLOAT_EQ(RevealedAreas(), before);
  // A mode menu's blur request has nowhere to go, and is dropped.
  map->StackingRequest(nullptr, New<RequestData>(EStackingRequest::CameraBlur, true));
}

TEST_F(WorldMapTest, ALockedTokenSaysWhy) {
  const auto condition = New<OpenCondition>();
  condition->Enabled = true;
  condition->GameMod = "Outpost";
  condition->ReqLevel = 5;
  condition->ChapterNumber = 1;
  condition->CloseTime.date = DateTime(2999, 1, 1);
  condition->RepeatPeriodDay = -1;
  MasterTable::Instance().OpenCondition.Add(condition);
  const auto tap = [&] {
    map->UpdateGameModTokens();
    driver->Tap("OutpostList");
    Settle();
    return hub->toasts.Last();
  };
  EXPECT_EQ(tap(), "Reach level 5 to enter.");
  EXPECT_TRUE(driver->IsVisible("LockIcon"));
  user->Level = 5;
  EXPECT_EQ(tap(), "Clear chapter 1 first.");
  ClearChapters(1);
  tap();
  EXPECT_TRUE(map->outpostList && !driver->IsVisible("LockIcon"));
}

// Quests still to do are listed in the condition's own order; once they are done, a token that is still shut (by its
// hours here) says only that it is not open.
TEST_F(WorldMapTest, ALockedTokenListsTheQuestsStillToDoAndOtherwiseSaysItIsNotOpen) {
  const auto& quests = MasterTable::Instance().MasterQuest.Where([](const Ref<MasterQuest>& quest) { return quest; });
  ASSERT_GE(quests.Count(), 2);
  const Ref<MasterQuest> later = quests[1];
  const Ref<MasterQuest> earlier = quests[0];
  const auto condition = New<OpenCondition>();
  condition->Enabled = true;
  condition->GameMod = "Outpost";
  condition->ReqQuests = {later->ID, earlier->ID};
  condition->RepeatPeriodDay = -1;  // and no hours: never open
  MasterTable::Instance().OpenCondition.Add(condition);
  const Handle<GameContentToken> token =
      map->gameModTokens.Find([](const Handle<GameContentToken>& each) { return each->GUID == "OutpostList"; });
  ASSERT_TRUE(token);

  for (auto [finished, text] :
       {std::pair{List<int>{}, Format(ClientUtil::GetLocalStr("CODE_REQ_QUESTS"),
                                      "\n- " + later->GetDesc() + "\n- " + earlier->GetDesc())},
        {List<int>{later->ID}, Format(ClientUtil::GetLocalStr("CODE_REQ_QUESTS"), "\n- " + earlier->GetDesc())},
        {List<int>{later->ID, earlier->ID}, ClientUtil::GetLocalStr("ErrNotToday")}}) {
    user->FinishedQuestHistory = Util::MakeBitArray(finished);
    EXPECT_EQ(token->GetLockedMsg(user), text);
  }
}

// The event mark of a mode stands while one of its events runs, lifts the quest giver clear of it, and looks again a
// second after the first of them ends, so that it goes down with the last.
TEST_F(WorldMapTest, AModesEventMarkFollowsItsEventsToTheLastEnd) {
  const Handle<GameContentToken> token =
      map->gameModTokens.Find([](const Handle<GameContentToken>& each) { return each->GUID == "OutpostList"; });
  ASSERT_TRUE(token && token->eventObj && token->questIcon);
  const DateTime start = Util::GetServerTime();
  Util::SetServerTime(start);
  map->UpdateGameModTokens();
  ASSERT_FALSE(token->eventObj->IsActive()) << "a dungeon event of the content is running";
  const float rest = token->questIcon->GetNode()->LocalPosition().y;

  for (int seconds : {90, 30}) {
    const auto event = New<EnchantEvent>();
    event->Atb = "Outpost";
    event->DayOfWeek = -1;
    event->BeginDate = ServerDateTime::FromServerTime(start.AddHours(-1));
    event->EndDate = ServerDateTime::FromServerTime(start.AddSeconds(seconds));
    services.running.Add(event);
  }
  const auto marked = [&] {
    return token->eventObj->IsActive() && token->questIcon->GetNode()->LocalPosition().y == rest + 10;
  };
  map->UpdateGameModTokens();
  EXPECT_TRUE(marked());

  Util::SetServerTime(start.AddSeconds(35));
  engine->StepFor(32);  // past the first end and its second
  EXPECT_TRUE(marked());

  Util::SetServerTime(start.AddSeconds(95));
  engine->StepFor(56.5f);  // past the second end by the look taken at 35 s, short of it by the first look
  EXPECT_FALSE(token->eventObj->IsActive());
  EXPECT_EQ(token->questIcon->GetNode()->LocalPosition().y, rest);
}

TEST_F(WorldMapTest, AMenuTakesTheMapAndGivesItBackEvenIfItFailsToOpen) {
  OpenChapterList();
  const Vec3 place = map->camHolder->WorldPosition();
  for (const char* scene : {"NoSuchScene", "YesNoPopupBox", "StandInModeMenu"}) {
    Chapter(0)->gameMod->StartScene = scene;
    map->OnClick(Chapter(0));
    engine->StepFor(1.5f);
    if (const Handle<GameModMenu> menu = Top<GameModMenu>()) {
      EXPECT_FALSE(TakesInput());
      EXPECT_NEAR(map->camDist->LocalPosition().z, -Chapter(0)->camDist, 1);
      menu->Close();
      Settle();
    }
    EXPECT_TRUE(TakesInput()) << scene;
    EXPECT_NEAR((map->camHolder->WorldPosition() - place).Length(), 0, 1e-3) << scene;
  }
  EXPECT_TRUE(TakeErrors().Empty()) << "the box is no menu, which opens nothing and says nothing";
  EXPECT_EQ(hub->requests.Count(), 3);
}

TEST_F(WorldMapTest, ClearingAChapterOpensTheNextWithOrWithoutTheList) {
  for (int cleared : {1, 2}) {
    if (cleared == 2) OpenChapterList();
    map->OnMessage(nullptr, EPopupMsg::HoldUpdateGameModTokens, {});
    ClearChapters(cleared);
    map->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
    EXPECT_FALSE(Chapter(cleared)->IsActive());
    map->OnMessage(nullptr, EPopupMsg::ChapterCleared, {cleared});
    engine->StepFor(3.6f);
    Shot("cleared");
    EXPECT_FALSE(backButton);
    engine->StepFor(9);
    EXPECT_TRUE(backButton && Chapter(cleared)->IsActive() && AvatarIsAt(cleared));
    EXPECT_NEAR(RevealedAreas(), cleared, 1e-3);
    EXPECT_FALSE(driver->IsVisible("victory"));
  }
  EXPECT_EQ(map->outpostList->chapterList->GetDataListCount(), 3);
}

TEST_F(WorldMapTest, TheFirstVisitShowsAGuideThatAnEarlyTapCannotClose) {
  Connect();
  const auto visit = [&] {
    Open<GameModMenu>("StandInModeMenu", [&](auto menu) {
      menu->Init(user, Chapter(0)->gameMod, false);
    })->OpenGuidePopup();
    engine->StepFrames(3);
    return Top<GuidePopup>();
  };
  const Handle<GuidePopup> guide = visit();
  guide->ReqClose();
  Settle();
  Shot("guide");
  driver->Tap("GuidePopup/close");
  driver->WaitUntil([&] { return !guide && user->EasterEggRewardHistory.Contains("Open_Outpost"); }, "the mark");
  EXPECT_FALSE(visit());
}

TEST_F(WorldMapTest, EventsRestyleTheMapUntilTheyEnd) {
  for (auto [action, argument] : {std::pair{"HideWorldMapObj", "cloudRoot"}, {"ChangeModTokenColor", "FF0000"}}) {
    const auto event = New<EnchantEvent>();
    event->Atb = "WorldMap";
    event->Action = action;
    event->Param1 = argument;
    services.running.Add(event);
  }
  for (bool running : {true, false}) {
    if (!running) services.running.Clear();
    map->UpdateWorldMapEnv();
    map->UpdateWorldMapEnv();
    Settle();
    EXPECT_NE(map->cloudRoot->IsActive(), running);
    EXPECT_EQ(map->modTokens[0]->contentIcons[0]->GetColor().ToHex(), running ? "FF0000" : "FFFFFF");
  }
}

TEST_F(WorldMapTest, MonsterCountsSkipDungeonsWithoutTheMonster) {
  auto& dungeons = MasterTable::Instance().MasterOutpostDungeon;
  dungeons[0]->Stage = {{900, 1}, {900}};
  dungeons[3]->Stage = {{900, 901, 900}, {901, 900}};
  EXPECT_EQ(GameContentToken::GetMonsterMinMaxCount("Outpost", 0, -1, {900, 901}), std::pair(2, 5));
  EXPECT_EQ(GameContentToken::GetMonsterMinMaxCount("Outpost", 0, 1, {900}), std::pair(0, 0));
  EXPECT_EQ(GameContentToken::GetMonsterMinMaxCount("Outpost", 1, -1, {900}), std::pair(-1, -1));
}

// A merchant whose stay ends in an hour.
class WorldMapNpcTest : public WorldMapTest {
 protected:
  WorldMapNpcTest() {
    Clock::SetZone(TimeSpan::FromHours(9));  // stored dates are then hours off the server's clock
    Util::SetTimeZoneOffset();
    record->Enabled = true;
    record->GUID = "pedlar";
    record->CloseTime.date = DateTime(2999, 1, 1);
    record->Func = "ShowPopup:StandInNpcScreen";
    record->FuncIcon = "Gold";
    record->Title = "CAMPAIGN";
    record->UIHeight = 150;
    record->UIInfo = New<NPCFuncUIInfo>();
    record->UIInfo->TimerType = "PackManShop";
    user->PackManShop->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(1));
    MasterTable::Instance().MasterNpcToken.Add(record);
    map->UpdateNPC(user);
    Settle();
    npc = map->GetNPC(record->Func);
  }
  ~WorldMapNpcTest() override {
    Clock::SetZone(std::nullopt);
    Util::ResetServerClock();
  }

  Ref<MasterNpcToken> record = New<MasterNpcToken>();
  Handle<WorldMapNPC> npc;
};

TEST_F(WorldMapNpcTest, StepsInFrontForItsScreenAndLeavesWhenItsTimeIsUp) {
  Shot("npc");
  const Vec3 place = map->camHolder->WorldPosition();
  driver->Tap("pedlar/col");
  engine->StepFor(1.5f);
  EXPECT_TRUE(npc->IsActiveInScene() && !map->contents->IsActive() && !TakesInput());
  driver->Back();
  Settle();
  EXPECT_TRUE(TakesInput() && npc->GetNode()->Parent() == map->npcRoot);
  EXPECT_NEAR((map->camHolder->WorldPosition() - place).Length(), 0, 1e-3);

  npc->ShowNpcFuncPopup("NoSuchScene");
  Settle();
  EXPECT_TRUE(TakesInput() && map->contents->IsActive());

  user->PackManShop->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(-1));
  npc->UpdateFuncBox();
  EXPECT_FALSE(npc->IsActive());
}

// While its timer runs, the box takes taps on the box and down over the timer's line, and none above it or beside it.
TEST_F(WorldMapNpcTest, ItsTapAreaReachesDownOverTheTimerAndNoWhereElse) {
  const Handle<Node> box = npc->ui->GetNode();
  const Handle<Node> area = npc->ui->col->GetNode();
  const Handle<Camera> camera = Camera::ForLayer(area->Layer());
  ASSERT_TRUE(camera && npc->ui->timer->IsActiveInScene() && !npc->ui->eventUIRoot->IsActive());
  // In the box's own units: the template's tap area stands 72 wide and 92 high over the box's foot.
  const auto takes = [&](Vec2 place) {
    const Vec3 point = camera->WorldToScreen(box->ToWorld(Vec3::From(place)));
    return FindPointerHit({point.x, point.y}).node == area;
  };
  EXPECT_TRUE(takes({0, 46}));
  EXPECT_TRUE(takes({0, -12}));
  EXPECT_FALSE(takes({0, -30}));
  EXPECT_FALSE(takes({0, 104}));
  EXPECT_FALSE(takes({46, 46}));
  EXPECT_FALSE(takes({-46, 46}));
}

// The map's folk go on standing about, breathing and swaying, over a map left alone.
TEST_F(WorldMapNpcTest, TheFiguresOfAMapLeftAloneGoOnWithTheirIdleClips) {
  ASSERT_TRUE(npc->spriteAni);
  engine->StepFor(static_cast<float>(ScreenRest::kSeconds) + 1);
  ASSERT_TRUE(ScreenRest::AtRest());
  const float before = npc->spriteAni->ani->Time();
  engine->StepFor(0.5f);
  EXPECT_NE(npc->spriteAni->ani->Time(), before);
}

TEST_F(WorldMapTest, AModeThatAChapterUnlocksHasItsLockBrokenAndItsGuideShown) {
  const Handle<GameContentToken> mode = map->modTokens[0];
  mode->gameMod->PrevTokenGUID = "Outpost1";
  ClearChapters(1);
  map->OnMessage(nullptr, EPopupMsg::ChapterCleared, {1});
  engine->StepFor(6);
  EXPECT_TRUE(mode->lockObj->IsActive());
  engine->StepFor(20);
  EXPECT_FALSE(mode->lockObj->IsActive() || backButton);  // it waits for the guide
  driver->Tap("GuidePopup/close");
  engine->StepFor(6);
  EXPECT_TRUE(backButton && hub->GetPopups().Empty());
}

TEST_F(WorldMapTest, TheTerrainComesBackAsItWas) {
  ClearChapters(3);
  map->Hide();
  Settle();
  map->UnHide();
  EXPECT_NEAR(RevealedAreas(), 3, 1e-3);
  EXPECT_EQ(map->meshRoot->ChildCount(), 2);
  EXPECT_TRUE(map->mesh->material->areaMap && map->cam->Sees(map->mesh->GetNode()->Layer()));
}

TEST_F(WorldMapTest, TheRankBoxOffersTodaysPlayAndThenTheReward) {
  const auto box = Show<WorldMapShortcutRank>(
      R"(<WorldMapShortcutRank><Node id="box"/><Node id="boxReward"/></WorldMapShortcutRank>)");
  const DateTime now = Util::GetServerTime();
  const auto rank = New<MasterRank>();
  const auto mine = New<FiddleRankUserInfo>();
  for (auto [daysLeft, score, playable, reward] :
       {std::tuple{1, -1, true, false}, {-9, -1, false, false}, {-9, 0, false, true}}) {
    rank->CloseTime = ServerDateTime::FromServerTime(now.AddDays(daysLeft));
    mine->Score = score;
    box->Apply(user, rank, mine);
    EXPECT_EQ(box->box->IsActiveInScene(), playable);
    EXPECT_EQ(box->boxReward->IsActiveInScene(), reward);
  }
}

TEST_F(WorldMapTest, TheSkyDiveFallsThroughTheCloudsAndGoes) {
  const Handle<WorldMapSkyDive> dive = map->skyDive;
  ASSERT_TRUE(dive);
  dive->SetActive(true);
  dive->DiveNow();
  engine->Step();
  EXPECT_EQ(map->cam->GetNode()->LocalPosition().z, dive->zoomInStartPosOffsetZ);
  Shot("sky-dive-0");
  engine->StepFor(dive->startDelay + dive->zoomInDelay + dive->zoomInDuration / 5);
  Shot("sky-dive");
  engine->StepFor(dive->zoomInDuration * 3 / 10);
  const float halfway = map->cam->GetNode()->LocalPosition().z;
  EXPECT_GT(halfway, dive->zoomInStartPosOffsetZ);
  EXPECT_LT(halfway, 0);
  engine->StepFor(dive->zoomInDuration);
  EXPECT_NEAR(map->cam->GetNode()->LocalPosition().z, 0, 1e-3);
  EXPECT_FALSE(dive->IsActive());
}

TEST_F(WorldMapTest, AChapterMenuThatOutlivesItsListComesAndGoesQuietly) {
  for (const bool openedFirst : {false, true}) {
    SCOPED_TRACE(openedFirst ? "the list closes under the open menu" : "the list closes while the menu loads");
    map->camHolder->SetLocalPosition({0, 1100, 0});
    const Vec3 overview = map->camHolder->WorldPosition();
    OpenChapterList();
    const Ref<OutpostList> list = map->outpostList.Lock();
    map->OnClick(Chapter(0));
    if (openedFirst) engine->StepFor(1.5f);
    list->Close();  // a quick back, or the map button
    engine->StepFor(1.5f);
    list->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});  // as the end of a battle further up tells
    if (const Handle<GameModMenu> menu = Top<GameModMenu>()) menu->Close();
    Settle();
    EXPECT_FALSE(Top<GameModMenu>());
    // The camera is back on the overview, not on a place of the close view.
    EXPECT_NEAR((map->camHolder->WorldPosition() - map->GetInboundCamPos(overview)).Length(), 0, 1e-3);
  }
}

// A chapter's menu takes the hub's map buttons away, and closing it under the chapter list leaves them away while the
// list stands; closing the list gives them back.
TEST_F(WorldMapTest, TheMapsButtonsComeBackWithTheMapAfterAChaptersMenu) {
  const auto lastMapButtons = [this] {
    for (int index = hub->heard.Count() - 1; index >= 0; --index) {
      if (hub->heard[index].starts_with("ShowWorldMapUI")) return hub->heardParams[index].GetOr(0);
    }
    return Value();
  };
  OpenChapterList();
  const Ref<OutpostList> list = map->outpostList.Lock();
  ASSERT_TRUE(list);
  map->OnClick(Chapter(0));
  engine->StepFor(1.5f);
  const Handle<GameModMenu> menu = Top<GameModMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(lastMapButtons(), Value(false));
  menu->Close();
  Settle();
  EXPECT_EQ(lastMapButtons(), Value(false)) << "the list still stands";
  list->Close();
  Settle();
  EXPECT_EQ(lastMapButtons(), Value(true));
}

// The hub's shortcut opens the last chapter straight from the overview, with no chapter list under it: closing the
// chapter flies the camera back to the overview, where it stayed on the chapter and the overview's tokens, drawn for
// the far camera, filled the screen.
TEST_F(WorldMapTest, AChapterOpenedWithoutItsListGivesTheOverviewBack) {
  map->camHolder->SetLocalPosition({0, 1100, 0});
  const Vec3 overview = map->camHolder->WorldPosition();
  const float distance = map->camDist->LocalPosition().z;
  map->OnClick(Chapter(0));
  engine->StepFor(1.5f);
  const Handle<GameModMenu> menu = Top<GameModMenu>();
  ASSERT_TRUE(menu);
  ASSERT_FALSE(map->outpostList);
  EXPECT_NEAR(map->camDist->LocalPosition().z, -Chapter(0)->camDist, 1) << "the camera is on the chapter";
  menu->Close();
  Settle();
  EXPECT_TRUE(TakesInput());
  EXPECT_NEAR(map->camDist->LocalPosition().z, distance, 1e-3) << "as far as before";
  EXPECT_NEAR((map->camHolder->WorldPosition() - map->GetInboundCamPos(overview)).Length(), 0, 1e-3);
}

// A token's menu lifts the world's blur once, as it goes: the hub applies what a closed screen asks without keeping
// it, so nothing of the menu is left to hide a later blur.
TEST_F(WorldMapTest, AClosingMenuLiftsTheBlurOnceAsItGoes) {
  map->OnClick(Chapter(0));
  engine->StepFor(1.5f);
  const Handle<GameModMenu> menu = Top<GameModMenu>();
  ASSERT_TRUE(menu);
  const auto blurs = [&] {
    return hub->requests.Where([](const Ref<RequestData>& req) { return req->req == EStackingRequest::CameraBlur; });
  };
  ASSERT_EQ(blurs().Count(), 1);
  EXPECT_TRUE(blurs().Last()->on) << "the map blurred the world for the menu";
  menu->Close();
  Settle();
  ASSERT_EQ(blurs().Count(), 2);
  EXPECT_FALSE(blurs().Last()->on);
}

// A story book is no mode menu: its own token opens it at the token's book, hands it to the caller and blurs nothing,
// since no mode menu's close would lift it; the book's close gives the map back.
TEST_F(WorldMapTest, ABooksTokenOpensTheBookItNamesAndLeavesNoBlur) {
  const Handle<GameContentToken> token = map->FindToken("StoryDungeon", 1);
  ASSERT_TRUE(token);
  Handle<ScenePopupController> opened;
  map->OnClick(token, [&](Handle<ScenePopupController> screen) { opened = screen; });
  engine->StepFor(1.5f);
  const Handle<StoryDungeonMenu> book = opened.As<StoryDungeonMenu>();
  ASSERT_TRUE(book);
  ASSERT_TRUE(book->msd);
  EXPECT_EQ(book->msd->ID, 1);
  EXPECT_EQ(book->title->GetText(), book->msd->GetName());
  EXPECT_FALSE(TakesInput());
  EXPECT_TRUE(hub->requests.Empty());
  book->Close();
  Settle();
  EXPECT_TRUE(TakesInput());
  EXPECT_TRUE(hub->requests.Empty());
}

// The challenges run from Tuesday to Sunday evening and their rewards wait a day: in the hours between, the map
// leads to the past challenges in the event's place. The two share that place, so only one stands there, also while
// the challenges are still locked for a newcomer.
TEST_F(WorldMapTest, ThePastChallengesTakeTheEventsPlaceWhileNoEventIsOpen) {
  const Ref<MasterRank> first = MasterTable::Instance().MasterRank.First();
  const DateTime close = first->CloseTime.ToServerTime();
  const int claimMinutes = MasterTable::Const()->RankClaimRewardEndTimeMinute;
  const auto lock = [](const char* mode) {
    const auto condition = New<OpenCondition>();
    condition->Enabled = true;
    condition->GameMod = mode;
    condition->ReqLevel = 99;
    condition->CloseTime.date = DateTime(2999, 1, 1);
    condition->RepeatPeriodDay = -1;
    MasterTable::Instance().OpenCondition.Add(condition);
  };
  for (const bool locked : {false, true}) {
    if (locked) {
      lock("Rank");
      lock("RankClosed");
    }
    for (auto [now, eventShown] : {std::pair{close.AddMinutes(claimMinutes - 1), true},
                                   {close.AddMinutes(claimMinutes + 1), false},
                                   {first->OpenTime.ToServerTime(), true}}) {
      Util::SetServerTime(now);
      map->UpdateGameModTokens();
      Settle();
      const std::string when = now.ToString("yyyy-MM-dd HH:mm") + (locked ? " locked" : " open");
      EXPECT_EQ(driver->IsVisible("Rank"), eventShown) << when;
      EXPECT_EQ(driver->IsVisible("RankClosed"), !eventShown) << when;
      for (const char* name : {"Rank", "RankClosed"}) {
        EXPECT_EQ(map->GetNode()->FindDeep(name)->Get<GameContentToken>()->IsLocked(), locked) << name << " " << when;
      }
    }
  }
}

// The invasion's timer counts to the end of its dungeons while they are open, then to the invasion's own end, and
// hides once that has passed.
TEST_F(WorldMapTest, TheInvasionsTimerCountsToItsDungeonsEndThenToItsOwnEndAndThenHides) {
  const Ref<MasterInvasion> invasion = MasterTable::Instance().MasterInvasion.First();
  const DateTime dungeonEnd = invasion->DungeonEndDate.ToServerTime();
  const DateTime end = invasion->EndDate.ToServerTime();
  const Handle<InvasionToken> token = map->FindToken("Invasion").As<InvasionToken>();
  // The timer wrote its text up to a second before the clock is read here.
  const auto countsTo = [&](DateTime target) {
    const DateTime now = Util::GetServerTime();
    const std::string& shown = token->timer->GetText();
    return shown == ClientUtil::GetRemainTimeStr(target - now) ||
           shown == ClientUtil::GetRemainTimeStr(target - now.AddSeconds(-1));
  };
  Util::SetServerTime(dungeonEnd.AddHours(-2));
  map->UpdateGameModTokens();
  Settle();
  ASSERT_TRUE(token && token->timer->IsActiveInScene());
  EXPECT_TRUE(countsTo(dungeonEnd)) << token->timer->GetText();
  Util::SetServerTime(dungeonEnd.AddHours(3));
  engine->StepFor(1.1f);
  EXPECT_TRUE(countsTo(end)) << token->timer->GetText();
  Util::SetServerTime(end);
  engine->StepFor(1.1f);
  EXPECT_FALSE(token->timer->IsActive());
}

// The monster dungeons' token on the map stands for the area as a whole: it marks newly opened lairs and running event
// lairs, and carries no lair's boss.
TEST_F(WorldMapTest, TheMonsterDungeonsTokenStandsForTheAreaWithoutALairsBoss) {
  const Handle<RedDragonToken> token = map->FindToken("MonsterDungeon").As<RedDragonToken>();
  ASSERT_TRUE(token && token->IsActiveInScene());
  token->UpdateUserData(user);
  Settle();
  EXPECT_TRUE(token->GetNode()->GetAllInChildren<SpriteAnimation>().Empty());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// On the overview no token's name lies over another's, at each size, so that every name is read whole.
TEST_F(WorldMapTest, NoTokensNameLiesOverAnothers) {
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    List<std::pair<std::string, Rect>> names;  // the pill under each name, which is wider than its text
    const List<SeenWidget> widgets = frontEnd->VisibleWidgets();
    for (const SeenWidget& widget : widgets.Items()) {
      const Handle<Node> title = widget.node->Parent();
      const Handle<Node> token = title ? title->Parent() : Handle<Node>();
      if (title && title->Name() == "title" && token && token->Get<GameContentToken>() && widget.node->Get<Plate>())
        names.Add({token->Name(), widget.place});
    }
    ASSERT_GE(names.Count(), 10) << width << "x" << height;
    for (int i = 0; i < names.Count(); ++i) {
      for (int j = i + 1; j < names.Count(); ++j) {
        EXPECT_FALSE(names[i].second.Overlaps(names[j].second))
            << names[i].first << " and " << names[j].first << " at " << width << "x" << height;
      }
    }
  }
}

// A token's name is a part of that token: a tap on it opens that token, also where the box of another one reaches over
// it, as the Long Corridor's reaches over the Story Library's name.
TEST_F(WorldMapTest, ATapOnATokensNameIsATapOnThatToken) {
  int names = 0;
  for (const Handle<WorldMapToken>& token : map->GetNode()->GetAllInChildren<WorldMapToken>()) {
    const Handle<Node> title = token->GetNode()->FindDeep("title");
    if (!title || !title->IsActiveInScene() || Text::Trim(Widget::On(*title)->ShownText()).empty()) continue;
    const Vec2 point = map->cam->WorldToScreen(title->WorldPosition()).XY();
    const Vec2 screen = Screen::Size();
    if (point.x < 0 || point.y < 0 || point.x > screen.x || point.y > screen.y) continue;
    const Handle<Node> hit = Input::HitTest(point);
    ASSERT_TRUE(hit) << token->GetNode()->Name();
    EXPECT_TRUE(hit->IsInside(token->GetNode())) << token->GetNode()->Name() << "'s name is covered by " << hit->Name();
    ++names;
  }
  EXPECT_GT(names, 10);
}
