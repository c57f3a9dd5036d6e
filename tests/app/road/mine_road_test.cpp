#include "app/road/mode_road.h"
#include "base/localization.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/master_mine.h"
#include "data/master/master_table.h"
#include "data/master/mine_rules.h"
#include "data/player/user_info.h"
#include "features/modes/mine/mine_menu.h"
#include "features/modes/mine/mine_result_popup.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/stages/dungeon_skip_menu.h"
#include "platform/device/app_folders.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

namespace {

bool MenuIsUp() { return Scenes::Find<MineMenu>() && !Scenes::Find<GameView>(); }

constexpr int kDugBefore = 3;  // as deep as a skip asks, in every mine

class MineRoad : public ModeRoad {
 protected:
  MineRoad() {
    stopWhen = [this] { return driver->IsVisible("mineContinue"); };
  }

  // Plays until the gas or the monsters bring the player down and the mine's box asks.
  void PlayUntilDown() {
    PlayBattle(BestCombinationBot, 400);
    driver->WaitFor("mineContinue");
    driver->Wait(1);  // the rows have come in
  }
};

TEST_F(MineRoad, AMineIsDugWithAContinueLeftWithItsHaulAndResumedAfterARestart) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Gold", 5000);
    profile.Set("Stamina", 200);
    profile.Set("SkipTicket", 5);
    profile.Set("MineRecord", List<int>::Filled(MasterTable::Instance().MasterMine.Count(), kDugBefore));
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Mine");
  driver->WaitFor("mineRow");
  driver->Wait(0.5f);
  Shot("mine-list");
  const auto gems = [] {
    const Ref<UserInfo> player = Player();
    return List<std::pair<std::string, int>>{{"fireGem", player->FireGem},
                                             {"waterGem", player->WaterGem},
                                             {"earthGem", player->EarthGem},
                                             {"superGem", player->SuperGem}};
  };
  ExpectTheBarsPurseOver(Scenes::Find<MineListMenu>()->GetNode(), gems(), "the mine list");
  const List<Ref<MasterMine>> mines = MineListMenu::OrderedMines(Util::GetServerTime());
  Tap("mineRow");
  driver->WaitUntil(MenuIsUp, "the mine's menu");
  driver->Wait(0.5f);
  Shot("mine-menu");
  const Handle<MineMenu> menu = Scenes::Find<MineMenu>();
  ExpectTheBarsPurseOver(menu->GetNode(), gems(), "the mine");
  ASSERT_TRUE(menu->enterBtn->IsInteractable()) << "today's first mine in the list is open";
  Tap("nextMine");
  EXPECT_EQ(menu->curIndex, std::min(1, menu->maxIndex));
  driver->Wait(0.2f);
  Shot("mine-menu-next");
  Tap("prevMine");
  EXPECT_EQ(menu->curIndex, 0);
  const int mineID = menu->mm->ID;

  // The menu names its mine again in the language the player switches to.
  const std::string english = menu->mm->GetName();
  Localization::LoadCsv(Format("KEY,English,Korean\n{0},{1},Korean mine", menu->mm->Name, english),
                        Localization::Load::Merge);
  Localization::SetLanguage("Korean");
  driver->Wait(0.1f);
  EXPECT_EQ(menu->dungeonPreviewPanel->dungeonName->GetText(), "Korean mine");
  Localization::SetLanguage("English");
  driver->Wait(0.1f);
  EXPECT_EQ(menu->dungeonPreviewPanel->dungeonName->GetText(), english);

  // Dug that deep before, the mine is skipped: the entry is paid and counted, and the haul comes without a battle.
  const auto haul = [] {
    const Ref<UserInfo> player = Player();
    return int64_t{player->Gold} + player->FireGem + player->WaterGem + player->EarthGem + player->SuperGem;
  };
  const int64_t before = haul();
  const int entries = MineRules::TodayEnterCount(*Player(), Util::GetServerTime());
  Tap("skip");
  Shot("mine-skip-panel");
  Tap("skip");
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Scenes::Find<SkipResult>() && Scenes::Find<SkipResult>()->CanClose(); },
                    "the skip's result");
  driver->Wait(1);
  Shot("mine-skip-result");
  EXPECT_GT(haul(), before) << "the skip brings the haul of the depth dug before";
  EXPECT_EQ(MineRules::TodayEnterCount(*Player(), Util::GetServerTime()), entries + 1);
  EXPECT_FALSE(Scenes::Find<GameView>()) << "a skip plays no battle";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<SkipResult>(); }, "the skip's result to close");
  driver->WaitUntil(MenuIsUp, "the mine's menu after the skip");
  driver->Back();  // the skip panel goes, the mine's menu stays
  driver->WaitUntil([menu] { return !menu->skipMenu->IsShowing(); }, "the skip panel to close");
  driver->Wait(0.5f);  // it slides away

  // Dug until the player falls; a continue for gold, then the haul is taken home.
  const int gold = Player()->Gold;
  Tap("helper#1");  // alone
  Tap("mineStart");
  PlayUntilDown();
  Shot("mine-fallen");
  Tap("mineContinue");
  driver->WaitFor("continueGold");
  Shot("mine-continue");
  Tap("continueGold");
  driver->WaitUntil([] { return Battle()->master->IsUserAlive(); }, "the player to rise");
  EXPECT_LT(Player()->Gold, gold) << "the continue was paid for";
  PlayUntilDown();
  const int taken = Battle()->master->battleStatus->takenItems.Count();
  Tap("mineQuit");
  driver->WaitFor("btnRetry");
  driver->Wait(2);
  Shot("mine-result");
  EXPECT_EQ(Player()->MineRecord.GetOr(mineID, 0), std::max(kDugBefore, taken));
  Tap("btnRetry");
  driver->WaitUntil(MenuIsUp, "the mine's menu again");

  // The next battle survives a restart in the middle, over the same mine's menu.
  Tap("helper#1");
  Tap("mineStart");
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  const Handle<MineMenu> resumed = Scenes::Find<MineMenu>(Search::WithInactive);
  ASSERT_TRUE(resumed) << "the battle stands over the mine's menu";
  EXPECT_EQ(resumed->mm->ID, mineID);
  PlayUntilDown();

  // Given up, and cut off before the end reached the server: the battle taken up again is over, and its box ends it.
  const auto giveUp = New<UserAction>("Quit");
  giveUp->Param2 = Battle()->master->battleStatus->currentPopupBox->ID;
  Battle()->SendUserAction(giveUp);
  ASSERT_TRUE(Battle()->master->battleStatus->IsOver);
  const int record = Player()->MineRecord.GetOr(mineID, 0);
  const int dug = Battle()->master->battleStatus->takenItems.Count();
  RestartAndResume();
  ASSERT_TRUE(Battle()->master->battleStatus->IsOver) << "the give-up was kept";
  driver->WaitFor("btnMenu");
  driver->Wait(2);
  Shot("mine-resumed-end");
  EXPECT_FALSE(driver->IsVisible("mineQuit")) << "an ended battle is not given up again";
  EXPECT_EQ(Player()->MineRecord.GetOr(mineID, 0), std::max(record, dug)) << "the end reached the server";
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<MineMenu>(Search::WithInactive); }, "the map");
  EXPECT_FALSE(mines.Empty());
  ExpectNoNotYet("the mine");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// A battle of a mine that has left the list cannot go on: the player is told, and the offer stays for another try or
// for giving it up.
TEST_F(MineRoad, ABattleOfAMineGoneFromTheListIsToldOfAndTheOfferStays) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 200); });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Mine");
  driver->WaitFor("mineRow");
  Tap("mineRow");
  driver->WaitUntil(MenuIsUp, "the mine's menu");
  const Ref<MasterMine> mine = Scenes::Find<MineMenu>()->mm;
  Tap("helper#1");
  Tap("mineStart");
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);

  Quit();
  Launch();
  WaitForHub();
  // The mine is closed for good, until the end of this test.
  struct Closed {
    Ref<MasterMine> mine;
    ~Closed() { mine->Enabled = true; }
  } closed{MasterTable::Instance().MasterMine[mine->ID]};
  closed.mine->Enabled = false;
  Tap("resumeBattle/yes");
  driver->WaitFor("PopupBox/ok");
  driver->Expect("PopupBox/label", "no longer among the open mines");
  EXPECT_FALSE(Battle());
  WaitForTheCover();
  Tap("PopupBox/ok");
  driver->Back();  // the mine list
  driver->WaitFor("resumeBattle/yes");
  EXPECT_FALSE(File::ListFiles(AppFolders::Cache() + "/Battle").Empty()) << "nothing is cleared";

  closed.mine->Enabled = true;
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Scenes::Find<MineMenu>(Search::WithInactive)->mm->ID, mine->ID);
  ExpectNoNotYet("the closed mine");
}

// Back from a mine's menu, the list's rows follow the day again: the next day's mines wear the today badge.
TEST_F(MineRoad, BackFromAMineTheListFollowsTheDay) {
  FirstStart();
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Mine");
  driver->WaitFor("mineRow");
  Tap("mineRow");
  driver->WaitUntil(MenuIsUp, "the mine's menu");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<MineMenu>(Search::WithInactive); }, "the list again");
  driver->Wait(1.5f);

  const Handle<MineListMenu> list = Scenes::Find<MineListMenu>();
  const auto badged = [&] {
    return list->created.Where([](const Handle<MineListItem>& row) { return row->todayMine->IsActive(); })
        .Select([](const Handle<MineListItem>& row) { return row->GetInfo()->ID; });
  };
  const DateTime tomorrow = Util::GetServerTime().AddDays(1);
  const List<int> tomorrows =
      list->created
          .Where([&](const Handle<MineListItem>& row) { return MineRules::IsTodays(*row->GetInfo(), tomorrow); })
          .Select([](const Handle<MineListItem>& row) { return row->GetInfo()->ID; });
  ASSERT_NE(badged(), tomorrows) << "the shipped mines open on different days";
  Util::SetServerTime(tomorrow);
  driver->Wait(1.5f);
  EXPECT_EQ(badged(), tomorrows);
}

// While the mine week runs, its words stand over the list of mines and on each mine, and every mine lets the player in,
// whatever the day.
TEST_F(MineRoad, TheMineWeekIsToldOnTheMinesAndOpensEveryOne) {
  serverClock = "2027-01-06T12:00:00Z";  // a Wednesday of the week
  StartServer();
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 200); });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Mine");
  driver->WaitFor("mineRow");
  const std::string told = "\"" + ClientUtil::GetLocalStr("EVENT_MINE_WEEK_DESC") + "\"";
  driver->WaitFor(told);
  Tap("mineRow");
  driver->WaitUntil(MenuIsUp, "the mine's menu");
  const Handle<MineMenu> menu = Scenes::Find<MineMenu>();
  for (int shown = 0; shown <= menu->maxIndex; ++shown) {
    driver->Wait(0.5f);
    EXPECT_TRUE(driver->IsVisible(told)) << menu->mm->GetName();
    EXPECT_TRUE(menu->enterBtn->IsInteractable()) << menu->mm->GetName() << " is open in the mine week";
    if (shown < menu->maxIndex) Tap("nextMine");
  }
  ExpectNoNotYet("the mine week");
}

}  // namespace
