/*
 * Checks that a task's reset countdown shows the right time again after its page was hidden. The
 * fixture moves the server clock into the running season and gives the player a single task, and
 * the test hides the menu, moves the clock on and compares the row's text with the time then left.
 */
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "features/modes/abysscrack/abyss_crack_screen_fixture.h"
#include "ui/framework/lists/ui_list.h"

namespace {

// The running season's floors are open, and one of its tasks resets a day from now.
class AbyssCrackTaskRows : public AbyssCrackScreenTest {
 protected:
  AbyssCrackTaskRows() {
    const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
    // The clock is set before the task is made, because the task's times count from it: it starts
    // at the season's beginning and resets 25 hours after that.
    Util::SetServerTime(season->BeginDate.ToServerTime().AddHours(1));
    const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
    record->MasterID = season->ID;
    // The floors close CalcRankDuration hours before the season ends: with 48, two days earlier.
    record->DungeonEndDate = season->EndDate.ToServerTime().AddHours(-season->CalcRankDuration);
    record->EndDate = season->EndDate.ToServerTime();
    record->IsOpen = true;
    const auto task = New<AbyssCrackQuestInfo>();
    task->MasterAbyssCrackQuestID = MasterTable::Instance().MasterAbyssCrackQuest.First()->ID;
    task->StartedAt = ServerDateTime::FromServerTime(Util::GetServerTime().AddHours(-1));
    task->NextRefreshDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
    user->CurAbyssCrackQuests = {task};
  }
  ~AbyssCrackTaskRows() override { Util::ResetServerClock(); }
};

// A screen opened over the menu hides it, which ends the rows' countdowns; they count on when it shows again.
TEST_F(AbyssCrackTaskRows, ATasksResetCountdownGoesOnWhenItsPageShowsAgain) {
  const Handle<AbyssCrackMenu> menu = OpenMenu();
  menu->ShowQuestPage();
  Settle();
  const List<Handle<UIListItem_AbyssCrackQuest>> rows =
      menu->questMenu->questList->GetAllItems<UIListItem_AbyssCrackQuest>();
  ASSERT_EQ(rows.Count(), 1);
  const Handle<UIListItem_AbyssCrackQuest> row = rows.First();
  ASSERT_TRUE(row->timer);
  const DateTime reset = user->CurAbyssCrackQuests.First()->NextRefreshDate.ToServerTime();
  EXPECT_EQ(row->timer->GetText(), ClientUtil::GetRemainTimeStr(reset - Util::GetServerTime()));

  menu->SetActive(false);
  // The jump takes the time left from about 24 hours to about 22, so a countdown that stayed
  // stopped would still show the old text and fail.
  Util::SetServerTime(Util::GetServerTime().AddHours(2));
  Settle();
  menu->SetActive(true);
  engine->StepFor(1.5f);
  const DateTime now = Util::GetServerTime();
  const std::string shown = row->timer->GetText();
  // The label may lag the clock by up to a second: with 79,198 seconds left, the text for 79,199
  // passes too.
  EXPECT_TRUE(shown == ClientUtil::GetRemainTimeStr(reset - now) ||
              shown == ClientUtil::GetRemainTimeStr(reset - now.AddSeconds(-1)))
      << shown;
}

}  // namespace
