/*
 * Opens the outpost entry screen for the fixture's user with one row of the outpost dungeon table,
 * then checks the price, the dungeon name and the booster button it shows.
 */
#include "battle/engine/game_master.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "features/modes/mode_battle.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class OutpostScreens : public ScreenTest {
 protected:
  // dungeonID goes straight into the table's subscript with no check here, so pass one the table
  // holds.
  Handle<OutpostReady> OpenReady(int dungeonID) {
    return Open<OutpostReady>("OutpostReady", [this, dungeonID](Handle<OutpostReady> ready) {
      ready->Open(user, MasterTable::Instance().MasterOutpostDungeon[dungeonID]);
    });
  }
};

TEST_F(OutpostScreens, TheEntryShowsTheDungeonAndItsPrice) {
  const Handle<OutpostReady> ready = OpenReady(0);
  Shot("outpost-ready");
  // The literals here and below belong to dungeon 0 and must change along with its data.
  EXPECT_EQ(ready->enterPrice->GetText(), "3");
  EXPECT_EQ(ready->dungeonPreviewPanel->dungeonName->GetText(), "1-Turnip Fields");
  EXPECT_FALSE(ready->boosterBtn->IsActive());
}

}  // namespace
