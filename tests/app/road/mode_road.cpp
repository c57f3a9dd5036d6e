#include "app/road/mode_road.h"

#include "app/hub/main_menu.h"
#include "base/not_yet.h"
#include "base/paths.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "data/player/user_info.h"
#include "features/gacha/card_get_view.h"
#include "platform/device/child_process.h"
#include "platform/scene/scene.h"
#include "ui/widgets/guide_popup.h"

ModeRoad::ModeRoad() { TakeNotYetRequests(); }

void ModeRoad::Tap(const std::string& target) {
  LiveGameTest::Tap(target);
  ExpectNoNotYet(target);
}

void ModeRoad::ExpectNoNotYet(const std::string& where) {
  for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << where << ": " << feature;
}

Handle<GameView> ModeRoad::Battle() { return Scenes::Find<GameView>(); }

void ModeRoad::StartPastTheCampaign(int dungeons) {
  FirstStart();
  SeedPlayer([dungeons](Dict& profile) {
    profile["ModStarRecord"].AsMap().Set("Outpost", List<int>::Filled(dungeons, 3));
    profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(dungeons, 6));
  });
  Launch();
  WaitForHub();
}

void ModeRoad::OpenChapter(int chapterNumber) {
  Tap("mapBtn");
  driver->Wait(2);
  Tap("OutpostList");
  const std::string chapter = Format("chapter#{0}", chapterNumber);
  Tap(chapter);  // chooses the chapter; the second tap opens it
  driver->Wait(1);
  if (!driver->IsVisible("OutpostDungeonToken0/btn")) Tap(chapter);
  driver->WaitFor("OutpostDungeonToken0/btn");
  driver->Wait(1);  // the road has slid in
}

void ModeRoad::WaitForTheCover() {
  driver->WaitUntil([] { return !MainMenu::Instance->IsBattleLoadingShown(); }, "the cover to lift");
}

void ModeRoad::ReadTheGuide(const std::string& mode) {
  driver->WaitUntil(GuideIsOpen, "the guide of " + mode);
  const Handle<GuidePopup> guide = Scenes::Find<GuidePopup>();
  EXPECT_TRUE(guide->guideRoot->Find("Guide" + mode)) << "the page of " << mode;
  driver->Wait(0.5f);
  Shot(Format("guide-{0}", mode));
  Tap("GuidePopup/close");
  driver->WaitUntil([&] { return !guide && Player()->EasterEggRewardHistory.Contains("Open_" + mode); },
                    "the visit of " + mode + " noted");
}

bool ModeRoad::GuideIsOpen() {
  const Handle<GuidePopup> guide = Scenes::Find<GuidePopup>();
  return guide && !guide->guideRoot->Children().Empty();
}

void ModeRoad::PlayBattle(Bot bot, int moves) {
  playedMoves = 0;
  playStopped = "the battle screen never came";
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  const Handle<GameView> view = Battle();
  const Ref<GameMaster> engine = view->master;
  WaitForTheCover();
  PlayBattleLessons();
  playStopped = Format("the cap of {0} moves", moves);
  for (; playedMoves < moves; ++playedMoves) {
    if (engine->battleStatus->IsOver) {
      playStopped = "the battle's end";
      break;
    }
    driver->WaitUntil(
        [&] {
          // A page of the tale waits for a tap, and a lab's offer for the first artifact.
          if (driver->IsVisible("storyClose")) driver->Tap("storyClose");
          if (stopWhen && stopWhen()) return true;
          if (driver->IsVisible("pick1")) {
            if (!pickArtifacts) return true;
            driver->Tap("pick1");
          }
          if (driver->IsVisible("ArenaContinuePopup/go")) return true;  // the test answers an arena's offer
          return engine->battleStatus->IsOver || (!view->waitingForProcess && view->singlePlayMsgQueue.Empty() &&
                                                  driver->IsVisible("field0") && !driver->IsVisible("storyClose"));
        },
        "the battle to wait for the player");
    if (engine->battleStatus->IsOver) {
      playStopped = "the battle's end";
      break;
    }
    if (!pickArtifacts && driver->IsVisible("pick1")) {
      playStopped = "the lab's offer";
      break;
    }
    if (driver->IsVisible("ArenaContinuePopup/go")) {
      playStopped = "the arena's offer to go on";
      break;
    }
    if (stopWhen && stopWhen()) {
      playStopped = "the road's own stop";
      break;
    }
    const Ref<UserAction> act = bot(*engine->battleStatus);
    ASSERT_TRUE(act);
    DragMove(*engine, *act);
    ExpectNoNotYet("the battle");
  }
}

std::string ModeRoad::PlayedBattle() const {
  const Handle<GameView> view = Battle();
  const bool over = view && view->master && view->master->battleStatus->IsOver;
  return Format("{0} moves played, stopped by {1}; the battle is {2}", playedMoves, playStopped,
                over ? "over" : "not over");
}

void ModeRoad::DragMove(const GameMaster& engine, const UserAction& act) {
  const int before = engine.battleStatus->userActions.Count();
  if (act.Action == "SwapCard") {
    driver->Drag(Format("HandPlace{0}", act.Param2), Format("field{0}", act.Param1));
  } else if (act.Action == "Attack") {
    driver->Drag(Format("field{0}", act.Param1), "attackArea");
  } else if (act.Action == "Discard") {
    driver->Drag(Format("field{0}", act.Param1), "discardArea");
  } else {
    FAIL() << "a move the bot should not make: " << act.Action;
  }
  driver->WaitUntil([&] { return engine.battleStatus->userActions.Count() > before; }, act.Action);
}

void ModeRoad::RestartAndResume() {
  const std::string seed = Battle()->master->battleStatus->BattleSeedID;
  Quit();
  Launch();
  WaitForHub();
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed) << "the very battle that was cut off";
  WaitForTheCover();
}

bool ModeRoad::TheNewCardHasLanded() {
  const Handle<CardGetView> reveal = Scenes::Find<CardGetView>();
  return !reveal || !reveal->createdCardArea || reveal->createdCardArea->dropable->detected;
}

void ModeRoad::ReadOn(const std::function<bool()>& done) {
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("CardGetView/cardButton") && !driver->IsVisible("GetSingleCardPopup/close")) {
          // The new card falls into view before it lies still on its ground, and a finger on it meanwhile may find
          // the backdrop instead.
          driver->WaitUntil(TheNewCardHasLanded, "the new card to land");
          driver->Tap("CardGetView/cardButton");  // turns it over
          driver->WaitFor("GetSingleCardPopup/close");
        }
        for (const char* button : {"RewardPopup/button", "UserLevelUpPopup/close", "GetSingleCardPopup/close"}) {
          if (driver->IsVisible(button)) {
            driver->Tap(button);
            return false;
          }
        }
        return !driver->IsVisible("CardGetView") && done();
      },
      "the way on");
  ExpectNoNotYet("the result");
}

std::unique_ptr<ChildProcess> ModeRoad::OtherGame(const std::string& name, const std::string& script) {
  File::WriteAtomic(otherDevice.Path() + "/" + name + ".drive", script);
  return std::make_unique<ChildProcess>(
      Paths::BuildDir() + "/vorendal-dev",
      List<std::string>{"drive", "--server", address, "--data-dir", otherDevice.Path() + "/data",
                        otherDevice.Path() + "/" + name + ".drive"},
      otherDevice.Path() + "/errors.log");
}

void ModeRoad::WaitForTheOtherGame(const std::function<bool()>& done, const std::string& what) {
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (!done() && std::chrono::steady_clock::now() < patience) driver->Wait(0.5f);
  ASSERT_TRUE(done()) << what << "; the other game said: " << OtherGamesErrors();
}

std::string ModeRoad::OtherGamesErrors() {
  const std::string path = otherDevice.Path() + "/errors.log";
  return File::Exists(path) ? File::Read(path) : std::string();
}

List<Dict> ModeRoad::Stored(Sql query, const std::string& value) {
  return Database(serverFolder.Path() + "/vorendal.sqlite").Query(query, value);
}
