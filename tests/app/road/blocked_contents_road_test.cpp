#include "app/hub/game_manager.h"
#include "app/live_game.h"
#include "testing.h"

namespace {

// The operators switch the runes off on the server while a player plays: the home's rune button goes once the game
// has next asked the server for its operators' data, and comes back once it has asked after the switch was undone.
class BlockedContentsRoad : public LiveGameTest {
 protected:
  void SwitchOff(const std::string& tags) {
    File::WriteAtomic(serverFolder.Path() + "/admin_data.json", Format(R"({{"BlockContents": [{0}]}})", tags));
  }
  void WaitForTheOperatorsData() { driver->Wait(GameManager::FETCH_ADMIN_DATA_RATE + 1); }
};

TEST_F(BlockedContentsRoad, AFeatureSwitchedOffOnTheServerLeavesTheHomeAndComesBack) {
  FirstStart();
  Tap("homeBtn");
  driver->WaitFor("runes");
  driver->Wait(1);

  SwitchOff(R"("Rune")");
  WaitForTheOperatorsData();
  EXPECT_FALSE(driver->IsVisible("runes"));
  EXPECT_TRUE(driver->IsVisible("equipment")) << "only the runes are switched off";
  Shot("blocked-runes");

  SwitchOff("");
  WaitForTheOperatorsData();
  EXPECT_TRUE(driver->IsVisible("runes"));

  // A new run of the game learns of the switch as it enters the hub.
  SwitchOff(R"("Rune")");
  Launch();
  WaitForHub();
  Tap("homeBtn");
  driver->WaitFor("equipment");
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("runes"));
}

}  // namespace
