#include "features/modes/corridor/corridor_menu.h"

#include "base/scope_exit.h"
#include "core/server_clock.h"
#include "data/master/master_corridor.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// The corridor's menu of the running season, for a player who stands at its start.
class CorridorMenu : public ScreenTest {
 protected:
  CorridorMenu() {
    const DateTime now = Util::GetServerTime();
    season = FindRow(MasterTable::Instance().MasterCorridor, [&](const MasterCorridor& row) {
      return row.Enabled && IsWithinWindow(row.BeginDate, row.EndDate, now) && row.DungeonEndDate.ToServerTime() > now;
    });
    user->CurCorridorDungeonInfo = New<CorridorDungeonInfo>();
    user->CurCorridorDungeonInfo->MasterID = season ? season->ID : -1;
    // What an earlier menu of the same run of the game left in the caches.
    CorridorDungeonMenu::CorridorDungeonTopRankInfoTimeStamp = -1;
    CorridorDungeonMenu::CorridorDungeonRecords.Clear();
  }

  Handle<CorridorDungeonMenu> OpenMenu() {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "CorridorDungeon"; });
    return Open<CorridorDungeonMenu>("CorridorDungeon", [&](auto menu) { menu->Init(user, token, false); });
  }

  static bool EnterLive(const Handle<CorridorDungeonMenu>& menu) {
    return menu->enterBtn->Get<Button>()->IsInteractable();
  }

  int CallsOf(const std::string& function) const {
    return offline->calls.Count([&](const TestPlayerHost::Call& call) { return call.function == function; });
  }
  TestPlayerHost::Call LastCallOf(const std::string& function) const {
    return offline->calls.FindLast([&](const TestPlayerHost::Call& call) { return call.function == function; });
  }

  Ref<MasterCorridor> season;
};

// The entry's countdown runs on the clock it read a second before: once the time has come the label goes, and the
// entry opens on the countdown's next second.
TEST_F(CorridorMenu, TheEntryOpensOnTheSecondAfterItsCountdownHasGone) {
  ASSERT_TRUE(season);
  // The server's clock keeps the pace of the stepped frames.
  DateTime wall = DateTime::UtcNow();
  Clock::SetSource([&wall] { return wall; });
  const ScopeExit restore([] { Clock::SetSource({}); });
  const auto step = [&](float seconds) {
    for (float passed = 0; passed < seconds - 0.001f; passed += 0.02f) {
      wall = wall.AddSeconds(0.02);
      engine->StepFor(0.02f);
    }
  };
  user->CurCorridorDungeonInfo->DungeonEnterableDate = Util::GetServerTime().AddSeconds(3);
  const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "CorridorDungeon"; });
  Handle<CorridorDungeonMenu> menu;
  ClientUtil::LoadScene<CorridorDungeonMenu>(
      "CorridorDungeon",
      [&](Handle<CorridorDungeonMenu> opened) {
        menu = opened;
        opened->Init(user, token, false);
      },
      hub);
  step(0.5f);
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->enterTimer->IsActiveInScene());
  EXPECT_FALSE(menu->enterTimer->GetText().empty());
  EXPECT_FALSE(EnterLive(menu));

  step(3);
  EXPECT_FALSE(menu->enterTimer->IsActiveInScene()) << "the time has come";
  EXPECT_FALSE(EnterLive(menu)) << "the entry waits for the countdown's next second";

  step(1);
  EXPECT_TRUE(EnterLive(menu));
  EXPECT_TRUE(menu->enterTimer->GetText().empty());
}

// The standings that answer after the menu has closed still bring the distance's records into the cache that the next
// menu and the result read.
TEST_F(CorridorMenu, StandingsThatAnswerAfterTheMenuClosedStillFetchTheDistancesRecords) {
  ASSERT_TRUE(season);
  const Handle<CorridorDungeonMenu> menu = OpenMenu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(CallsOf("GetCorridorDungeonRankInfo"), 1);
  ASSERT_EQ(CallsOf("GetCorridorDungeonRecord"), 1);
  LastCallOf("GetCorridorDungeonRecord").finish({.failed = true, .error = "offline"});
  menu->Close();
  Settle();
  ASSERT_FALSE(menu);

  LastCallOf("GetCorridorDungeonRankInfo").finish({.reply = {{"ErrNo", "0"}}});
  ASSERT_EQ(CallsOf("GetCorridorDungeonRecord"), 2);
  const TestPlayerHost::Call records = LastCallOf("GetCorridorDungeonRecord");
  EXPECT_EQ(records.parameters["Distance"].To<int>(), 0);
  records.finish(
      {.reply = {{"ErrNo", "0"},
                 {"Records", List<Value>{Dict{{"MasterID", season->ID}, {"Distance", 0}, {"ClearCnt", 4}},
                                         Dict{{"MasterID", season->ID}, {"Distance", 1}, {"ClearCnt", 2}}}}}});
  ASSERT_EQ(CorridorDungeonMenu::CorridorDungeonRecords.Count(), 2);
  EXPECT_EQ(CorridorDungeonMenu::CorridorDungeonRecords[0]->ClearCnt, 4);
}

}  // namespace
