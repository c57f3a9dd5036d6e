/*
 * Checks the event of daily quests, from the arithmetic of its bar to the claims it sends. A popup
 * is opened with the user and an event kind, picks the page of that kind, and the page fills its
 * day tabs, quest rows and milestone markers from the event's progress and claimed history. Claims
 * are recorded offline and answered by hand. What is open depends on the server's clock, so the
 * tests set the event's start relative to it.
 */
#include "features/meta/quests/day_progress_quest_popup.h"

#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// The starter myth event: days 1 to 5 with two quests each, worth 10 points, and milestones at 20, 60 and 100, the
// last a myth hero of the player's choice.
constexpr int kDay1Wins = 0;
constexpr int kDay1Levels = 1;
constexpr int kDay2Summon = 3;
// Milestones are rows of the same table as the quests and are claimed by the same kind of id.
constexpr int kMilestone20 = 10;
constexpr int kMythPick = 12;

Ref<MasterDayProgressQuest> Quest(int id) { return MasterTable::Instance().MasterDayProgressQuest[id]; }

// A myth event that began `daysAgo` days ago at the server's midnight.
Ref<DayProgressEventInfo> MythEventOf(const Ref<UserInfo>& user, int daysAgo) {
  // Hangs the event on the user as MythQuest, the name the popup is opened with. Starting at
  // midnight makes the days open at midnight too: an event begun one day ago has days 1 and 2
  // open.
  const auto event = New<DayProgressEventInfo>();
  event->MasterEventID = 0;
  event->StartDate = ServerDateTime::FromServerTime(Util::GetServerTime().Date().AddDays(-daysAgo));
  user->MythQuest = event;
  return event;
}

// Progress is stored under the quest's key and not its id, so quests with an equal key would share
// one count.
void SetProgress(DayProgressEventInfo& event, int questID, int count) {
  event.Progress.Set(Quest(questID)->Key(), count);
}

TEST(DayProgressBar, EachStepOfPointsFillsItsOwnStretchOfTheBar) {
  // Three milestones, markers at 100 and 200 on a bar 300 wide.
  const List<int> thresholds{20, 60, 100};
  const List<float> markers{100, 200};
  // Turns a position on the bar into the value it shows. The fill is 8 longer than the bar and
  // starts 8 before it, so position 0 gives -8 / 300, 100 gives about 0.316 and 300 gives exactly
  // 1.
  const auto shown = [](float p) { return ((p / 300) * 308 - 8) / 300; };
  struct Case {
    int score;
    float p;
  };
  // Between two thresholds the score runs evenly between their markers: 40 is halfway from 20 to
  // 60 and lands at 150. Past the last threshold the same slope goes on, so 130 gives 200 + 70 /
  // 40 * 100 = 375.
  for (const Case each : {Case{0, 0}, {10, 50}, {20, 100}, {40, 150}, {60, 200}, {80, 250}, {100, 300}, {130, 375}}) {
    EXPECT_NEAR(DayProgressEventUI::BarValue(each.score, thresholds, markers, 300), shown(each.p), 1e-5) << each.score;
  }
}

TEST(DayProgressBar, MarkersTooltipsOpenAwayFromTheBarsEnds) {
  EXPECT_EQ(DayProgressEventUI::TooltipSide(0, 3), 2);  // right
  EXPECT_EQ(DayProgressEventUI::TooltipSide(1, 3), 1);  // centre: 1/2 lies between a third and two
  // Six markers stand at fifths of the way. 0 and 0.2 lie in the first third and open to the
  // right, 0.4 and 0.6 open in the centre, and 0.8 opens to the left.
  const List<int> sides{2, 2, 1, 1, 0};
  for (int index = 0; index < 5; ++index) EXPECT_EQ(DayProgressEventUI::TooltipSide(index, 6), sides[index]) << index;
}

TEST_F(ScreenTest, TheEventOpensOnTheFirstDayWithSomethingToTakeAndLocksTheDaysToCome) {
  const Ref<DayProgressEventInfo> event = MythEventOf(user, 1);  // days 1 and 2 are open
  SetProgress(*event, kDay2Summon, 1);
  const auto popup =
      Open<DayProgressQuestPopup>("DayProgressQuestPopup", [&](auto screen) { screen->Init(user, "MythQuest"); });
  const Handle<DayProgressEventUI> page = popup->TargetPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->eventUIType, DayProgressEventUIType::MythQuest);
  ASSERT_EQ(page->Tabs().Count(), 5);
  // Days count from 1 and tabs from 0, so day 2 is Tabs()[1].
  EXPECT_EQ(page->SelectedDay(), 2) << "day 2 has a quest to take";
  List<bool> locked;
  for (const auto& tab : page->Tabs()) locked.Add(tab->lockRoot->IsActive());
  EXPECT_EQ(locked, (List<bool>{false, false, true, true, true}));
  EXPECT_TRUE(page->Tabs()[1]->noti->IsActive());
  EXPECT_TRUE(page->Tabs()[2]->timer->IsActive()) << "day 3 opens within a day";
  EXPECT_FALSE(page->Tabs()[3]->timer->IsActive());
  // Two markers for three milestones: the last one is shown as the final reward and is not among
  // them.
  EXPECT_EQ(page->Markers().Count(), 2);
  EXPECT_EQ(page->TargetFinalReward(), page->selectMythReward) << "the last milestone is a pick";
  EXPECT_FALSE(page->finalReward->IsActive());
  Shot("day-progress");

  // The done quest comes first on its day and claims with its id alone.
  const auto rows = page->questList->GetAllItems<UIListItemDayProgressQuest>();
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[0]->data->ID, kDay2Summon);
  EXPECT_TRUE(rows[0]->rewardBtn->IsActive());
  EXPECT_FALSE(rows[1]->rewardBtn->IsActive());
  // The request is left without an answer, so the quest stays unclaimed for the rest of the test.
  rows[0]->OnReward();
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "ClaimDayProgressQuestReward");
  EXPECT_EQ(offline->calls[0].parameters, (Dict{{"ID", kDay2Summon}}));

  // Days that have passed unlock as the server's clock reaches them, and count their done quests from then on.
  SetProgress(*event, 4, 8);
  // Moves the clock to the next midnight, when day 3 opens. The quest finished just before belongs
  // to that day, and its badge may show only now. The popup is not opened again: the short step
  // lets the page notice by itself.
  Util::SetServerTime(Util::GetServerTime().Date().AddDays(1));
  engine->StepFor(0.2f);
  EXPECT_FALSE(page->Tabs()[2]->lockRoot->IsActive());
  EXPECT_TRUE(page->Tabs()[2]->noti->IsActive());
}

TEST_F(ScreenTest, ClaimedQuestsRaiseTheScoreThatOpensTheMilestones) {
  const Ref<DayProgressEventInfo> event = MythEventOf(user, 4);
  // The bits stand for claimed ids. Two quests at 10 points each make the 20 of the score;
  // finished quests that are not claimed would add nothing.
  event->RewardedHistory = Util::MakeBitArray({kDay1Wins, kDay1Levels});
  for (const int id : {kDay1Wins, kDay1Levels}) SetProgress(*event, id, Quest(id)->Repeat);
  const auto popup =
      Open<DayProgressQuestPopup>("DayProgressQuestPopup", [&](auto screen) { screen->Init(user, "MythQuest"); });
  const Handle<DayProgressEventUI> page = popup->TargetPage();
  EXPECT_EQ(page->progressText->GetText(), "20 / 100");
  const Handle<DayProgressQuestReward> first = page->Markers()[0];
  EXPECT_EQ(first->info->ID, kMilestone20);
  EXPECT_TRUE(first->button->IsActive()) << "20 points reach the first milestone";
  EXPECT_FALSE(page->Markers()[1]->button->IsActive());
  EXPECT_FALSE(page->TargetFinalReward()->button->IsActive());
  // On the 300 wide bar of the arithmetic test this score gives about 0.316, a little under a
  // third, hence the tolerance.
  EXPECT_NEAR(page->progress->GetValue(), 1.0 / 3, 0.05) << "the first marker stands a third along";
  EXPECT_EQ(page->SelectedDay(), 5) << "nothing to take: the last day that is open";
  const auto claimedRows = page->questList->GetAllItems<UIListItemDayProgressQuest>();
  // Both quests of day 1 are claimed, so its rows show the finished look and offer no button.
  page->SelectDay(1);
  for (const auto& row : page->questList->GetAllItems<UIListItemDayProgressQuest>()) {
    EXPECT_TRUE(row->onFinished->IsActive());
    EXPECT_TRUE(row->blocker->IsActive());
    EXPECT_FALSE(row->rewardBtn->IsActive());
  }
  Shot("day-progress-milestone");

  page->ClaimProgressReward(first);
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].parameters, (Dict{{"ID", kMilestone20}}));
  // A refused claim must leave the milestone open, so that the player can try again.
  offline->calls[0].finish({.failed = true, .error = "Not_Finished_Quest"});
  Settle();
  ASSERT_FALSE(hub->toasts.Empty()) << "a refusal reaches the player";
  EXPECT_TRUE(first->button->IsActive()) << "and changes nothing";

  // The myth pick asks for a hero first, and leaves out those the event already gave.
  event->RewardedMythMasterIDs = {54};
  // The final reward takes a longer way than a marker: the selector opens, the choice is confirmed
  // in a yes/no box, and only then does the claim go out with the hero's id.
  page->ClaimProgressReward(page->TargetFinalReward());
  Settle();
  const Handle<MythCardSelector> selector = Top<MythCardSelector>();
  ASSERT_TRUE(selector);
  EXPECT_EQ(selector->cantSelectMasterIDs, (List<int>{54}));
  EXPECT_EQ(selector->GetNode()->Layer(), page->GetNode()->Layer()) << "on the trail's layer";
  const Handle<Node> own = selector->GetNode()->FindDeep("back");
  EXPECT_FALSE(own && own->IsActive()) << "the hub's back button closes it";
  EXPECT_EQ(offline->calls.Count(), 1) << "nothing is claimed before the choice";
  // Calls the selector's callback directly, as if hero 55 had been picked; 54 is barred because
  // the event already gave it.
  selector->onTake(55);
  Settle();
  driver->Tap("YesNoPopupBox/yes");
  Settle();
  ASSERT_EQ(offline->calls.Count(), 2);
  EXPECT_EQ(offline->calls[1].parameters, (Dict{{"ID", kMythPick}, {"MythCardID", 55}}));
}

TEST_F(ScreenTest, AnEventWithoutAPageOfItsKindClosesAtOnce) {
  MythEventOf(user, 0);
  // The kind asked for differs from that of the event set up above. The popup closes while it is
  // being opened, so the handle is already empty when Open returns.
  const auto popup =
      Open<DayProgressQuestPopup>("DayProgressQuestPopup", [&](auto screen) { screen->Init(user, "RaceQuest"); });
  EXPECT_FALSE(popup) << "the screen is gone";
}

TEST_F(ScreenTest, TheToastOfADayProgressQuestRollsItsCountUpToTheGoal) {
  const auto toast = Show<DayProgressQuestToast>(R"(<Widget component="DayProgressQuestToast" size="400 100">
      <Label id="desc"/><Label id="progress"/><ProgressBar id="progressBar" size="200 10"/>
      <Node id="finishEff" active="false"/></Widget>)");
  // The quest's goal is 2, so a count going from 1 to 3 starts at "1 / 2" and stops at "2 / 2".
  // The step of 1.5 seconds covers the wait of a new toast and the roll after it.
  toast->Apply(Quest(kDay1Wins), 1, 3, false);
  EXPECT_EQ(toast->progress->GetText(), "1 / 2");
  EXPECT_FALSE(toast->finishEff->IsActive());
  engine->StepFor(1.5f);
  EXPECT_EQ(toast->progress->GetText(), "2 / 2") << "the count stops at the goal";
  EXPECT_TRUE(toast->finishEff->IsActive());
  EXPECT_FALSE(toast->IsAnimating());
}

}  // namespace
