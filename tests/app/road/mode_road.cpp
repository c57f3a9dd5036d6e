#include "app/road/mode_road.h"

#include "app/hub/main_menu.h"
#include "base/not_yet.h"
#include "base/paths.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/user_info.h"
#include "platform/device/child_process.h"
#include "platform/scene/scene.h"

ModeRoad::ModeRoad() { TakeNotYetRequests(); }

void ModeRoad::Tap(const std::string& target) {
  LiveGameTest::Tap(target);
  ExpectNoNotYet(target);
}

void ModeRoad::StartPastTheCampaign(int dungeons) {
  FirstStart();
  SeedPlayer([dungeons](Dict& profile) {
    profile["ModStarRecord"].AsMap().Set("Outpost", List<int>::Filled(dungeons, 3));
    profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(dungeons, 6));
  });
  Launch();
  WaitForHub();
}

void ModeRoad::BuyByTouch(const std::function<int()>& tokens) {
  const int before = tokens();
  Tap("buy");
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([&] { return tokens() < before; }, "the purchase");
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
