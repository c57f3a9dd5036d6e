#include <thread>

#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/hub/resume_battle.h"
#include "app/live_game.h"
#include "app/startup/title_scene.h"
#include "battle/engine/game_master.h"
#include "battle/model/action_log_file.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/game_server_client.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/bots.h"
#include "features/modes/outpost/outpost_ready.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "testing.h"
#include "ui/framework/boxes/show_box.h"

namespace {

// The whole game against a real server process: a campaign battle entered by touch, the game killed in the middle of
// it, and the next start.
class ResumeGame : public LiveGameTest {
 protected:
  // As the system ends a killed game: nothing of the battle is reported.
  void Kill() { Quit(); }

  // A new player's way onto the map, and from there into the campaign's first dungeon.
  void EnterFirstBattle() {
    FirstStart();
    Tap("OutpostList");
    Tap("chapter");
    Tap("OutpostDungeonToken0/btn");
    Tap("helper#1");
    Tap("start");
    WaitForBattle();
  }
  // Until the battle screen takes input: its cover is down and its opening played.
  Handle<GameView> WaitForBattle() {
    driver->WaitUntil([] { return Scenes::Find<GameView>() && Scenes::Find<GameView>()->Master(); }, "the battle");
    // The screen plays nothing under its cover, which stays up for a while of the wall clock; the driver's frames
    // would outrun it.
    driver->WaitUntil(
        [] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return !MainMenu::Instance->IsBattleLoadingShown();
        },
        "the cover down");
    const Handle<GameView> view = Scenes::Find<GameView>();
    driver->WaitUntil([view] { return IsIdle(view); }, "the battle's opening");
    return view;
  }
  static bool IsIdle(const Handle<GameView>& view) {
    return !view->waitingForProcess && view->singlePlayMsgQueue.Empty();
  }
  // Moves as a player would make them, each handed to the board's input and played out on the screen.
  void Play(int moves) {
    const Handle<GameView> view = Scenes::Find<GameView>();
    for (int i = 0; i < moves; ++i) {
      const Ref<UserAction> move = BestCombinationBot(*view->Master()->battleStatus);
      ASSERT_TRUE(move) << "the battle ended after " << i << " moves";
      view->ccc->UserAction(move);
      driver->WaitUntil([&] { return IsIdle(view); }, "the move played out");
    }
  }
  static Ref<GameMaster> Battle() { return Scenes::Find<GameView>()->Master(); }
  static std::string SaveFile() {
    const List<std::string> files = File::ListFiles(AppFolders::Cache() + "/Battle");
    return files.Empty() ? "" : AppFolders::Cache() + "/Battle/" + files.First();
  }
  static std::string SavedBytes() { return SaveFile().empty() ? "" : File::Read(SaveFile()); }
  // The server's own count of the battle's starts from its seed.
  int RestartsOnServer() {
    const auto restarts = New<int>(-1);
    GameServerClient::Instance().CallCloudFunc<Value>(
        "GetLastBattleSeed", [restarts](const Value& seed) { *restarts = seed["ResumeFromBeginning"].As<int>(); },
        [restarts](const std::string& error) { *restarts = -2; }, {{"BattleLoadable", true}});
    driver->WaitUntil([restarts] { return *restarts != -1; }, "the server's seed");
    return *restarts;
  }
  void ResumeByTouch() {
    Tap("resumeBattle/yes");
    WaitForBattle();
  }
};

TEST_F(ResumeGame, AKilledBattleIsOfferedAgainAndGoesOnFromWhereItWas) {
  EnterFirstBattle();
  Play(4);
  const uint64_t before = Battle()->battleStatus->Digest();
  const int actions = Battle()->battleStatus->userActions.Count();
  Kill();

  Launch();
  WaitForHub();
  driver->WaitFor("resumeBattle/yes");
  Shot("resume-offer");
  driver->Wait(0.5f);
  driver->Expect("resumeBattle/dungeonName", "Millbrook - Turnip Fields");
  // A screen that opens by itself over the hub hides the offer while it stands.
  ClientUtil::ShowPopupBox("A notice", MainMenu::Instance);
  driver->WaitFor("PopupBox/ok");
  EXPECT_FALSE(driver->IsVisible("resumeBattle/yes"));
  Tap("PopupBox/ok");
  driver->WaitFor("resumeBattle/yes");
  ResumeByTouch();
  Shot("resumed-battle");
  EXPECT_EQ(Battle()->battleStatus->Digest(), before);
  EXPECT_EQ(Battle()->battleStatus->userActions.Count(), actions);
  // Over the dungeon's own entry screen, as if the player had come from the map.
  EXPECT_TRUE(Scenes::Find<GameView>()->father.As<OutpostReady>());
  EXPECT_FALSE(driver->IsVisible("resumeBattle/yes"));
  EXPECT_EQ(RestartsOnServer(), 0);
  Play(1);
  EXPECT_EQ(Battle()->battleStatus->userActions.Count(), actions + 1);
}

// A save that is cut, changed or that the engine cannot replay: the battle starts again from the server's seed, and
// no half-replayed state survives into it.
TEST_F(ResumeGame, ADamagedSaveStartsTheBattleAgainFromItsSeed) {
  struct Damage {
    std::string name;
    std::function<void(const std::string& file)> onFile;
    bool failsToReplay = false;
  };
  const List<Damage> damages{
      {"cut", [](const std::string& file) { File::WriteAtomic(file, File::Read(file).substr(0, 90)); }},
      {"changed",
       [](const std::string& file) {
         List<Ref<UserAction>> actions = ActionLogFile::Decode(File::Read(file));
         actions.Last()->Param1 += 1;
         File::WriteAtomic(file, ActionLogFile::Encode(actions));
       }},
      {"fails to replay", {}, true},
  };
  EnterFirstBattle();
  const uint64_t start = Battle()->battleOrigin->Digest();
  const uint64_t dealt = Battle()->battleStatus->Digest();
  const int opening = Battle()->battleStatus->userActions.Count();
  int restarts = 0;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    Play(2);
    Kill();
    ASSERT_FALSE(SaveFile().empty());
    if (damage.onFile) damage.onFile(SaveFile());

    Launch();
    WaitForHub();
    driver->WaitFor("resumeBattle/yes");
    const Handle<ResumeBattle> offer = MainMenu::Instance->resumeBattle;
    if (damage.failsToReplay) {
      // The save reads well, and its last action throws in the engine after the others have changed the state. No
      // file can hold that action: only a live match's relay is made of it.
      ASSERT_TRUE(offer->userActions);
      offer->userActions->Add(New<MiddleManAction>("PvpAddMonster", 0, 0));
    } else {
      EXPECT_FALSE(offer->userActions);
    }
    ResumeByTouch();
    EXPECT_EQ(Battle()->battleOrigin->Digest(), start);
    EXPECT_EQ(Battle()->battleStatus->Digest(), dealt) << "dealt again, as at the start";
    EXPECT_EQ(Battle()->battleStatus->userActions.Count(), opening);
    EXPECT_EQ(RestartsOnServer(), ++restarts);
  }
  const List<LogEntry> errors = log.entries.Where([](const LogEntry& entry) { return entry.level >= LogLevel::Error; });
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_EQ(errors.First().message, "an empty reference was used");
  log.entries.Clear();
}

TEST_F(ResumeGame, AGivenUpBattleIsGoneOnBothSides) {
  EnterFirstBattle();
  Play(1);
  Kill();

  Launch();
  WaitForHub();
  Tap("resumeBattle/no");
  driver->WaitUntil([] { return File::ListFiles(AppFolders::Cache() + "/Battle").Empty(); }, "the save deleted");
  EXPECT_FALSE(driver->IsVisible("resumeBattle/yes"));
  driver->Wait(1);
  Launch();
  WaitForHub();
  driver->Wait(2);
  EXPECT_FALSE(driver->IsVisible("resumeBattle/yes"));
  EXPECT_TRUE(GameManager::Instance()->user_deprecated->LastBattleSeed.empty());
}

TEST_F(ResumeGame, AnUnreachableServerOnlyClosesTheOffer) {
  EnterFirstBattle();
  Play(1);
  const uint64_t before = Battle()->battleStatus->Digest();
  Kill();

  Launch();
  WaitForHub();
  driver->WaitFor("resumeBattle/yes");
  server->Kill();
  const Handle<MainMenu> hub = MainMenu::Instance;
  hub->resumeBattle->Open(GameManager::Instance()->user_deprecated, hub);
  driver->WaitUntil([&] { return !hub->resumeBattle->IsOpen(); }, "the offer closed");
  EXPECT_FALSE(SaveFile().empty()) << "the save is kept";

  server.reset();
  StartServer();
  hub->resumeBattle->Open(GameManager::Instance()->user_deprecated, hub);
  ResumeByTouch();
  EXPECT_EQ(Battle()->battleStatus->Digest(), before) << "the server kept the battle too";
  log.entries.Clear();
}

TEST_F(ResumeGame, ARecordedBattleIsWatchedAsAReplay) {
  EnterFirstBattle();
  Play(3);
  const Ref<GameMaster> played = Battle();
  List<Ref<UserAction>> recorded = Util::DeepCopy(played->battleStatus->userActions);
  const int count = recorded.Count();
  recorded.Add(New<UserAction>("ActBattleEnd"));
  Scenes::Find<GameView>()->Close();
  driver->Wait(1);
  const std::string saved = SavedBytes();

  GameManager::Instance()->StartReplay(recorded, played->battleOrigin, MainMenu::Instance);
  EXPECT_EQ(recorded.Count(), count) << "the server's end is not played again";
  driver->WaitFor("replay/pauseBtn");
  const Handle<ReplayController> replay = Scenes::Find<ReplayController>();
  Shot("replay");
  driver->WaitUntil([&] { return replay->currentActionIndex == count && IsIdle(replay->gv); }, "the replay played");
  EXPECT_EQ(replay->gm->battleStatus->Digest(), played->battleStatus->Digest());
  driver->Wait(0.1f);
  EXPECT_EQ(replay->Cursor->GetText(), "100%");
  Tap("replay/handle");
  driver->Wait(1);
  Shot("replay-closed");
  EXPECT_EQ(SavedBytes(), saved) << "a replay is not saved as a battle in progress";

  Tap("replay/handle");
  Tap("replay/quit");
  driver->WaitUntil([] { return !Scenes::Find<ReplayController>() && !Scenes::Find<GameView>(); }, "both closed");
  const List<LogEntry> errors = log.entries.Where([](const LogEntry& entry) { return entry.level >= LogLevel::Error; });
  ASSERT_EQ(errors.Count(), 1);
  EXPECT_THAT(errors.First().message, testing::HasSubstr("StartReplay"));
  log.entries.Clear();
}

}  // namespace
