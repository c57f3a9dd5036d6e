#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/rank/rank_list_popup.h"
#include "features/modes/rank/rank_menu.h"
#include "features/modes/rank/rank_ready.h"
#include "features/modes/rank/rank_result.h"
#include "features/modes/rank/rank_reward_popup.h"
#include "platform/device/app_folders.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "server/store/database.h"
#include "ui/framework/parts/slide_panel.h"

namespace {

bool ReadyIsUp() { return Scenes::Find<RankReady>() && !Scenes::Find<GameView>(); }

// The server's clock stands on a Wednesday in a running event, so that the road is the same on every day of the week;
// its bots play the event between the game's first calls, and the player is ranked among them.
class RankRoad : public ModeRoad {
 protected:
  RankRoad() {
    bots = 12;
    serverClock = "2027-01-06T12:00:00Z";
    StartServer();
  }
};

TEST_F(RankRoad, TheRankEventIsEnteredFreeThenForFriendPointsAndRanksThePlayerAmongTheHousesPlayers) {
  FirstStart();
  WaitForTheBotsDay();
  SeedPlayer([](Dict& profile) { profile.Set("FriendPoint", 500); });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Rank");
  driver->WaitUntil(ReadyIsUp, "the rank event");
  driver->Wait(1);
  Shot("rank-ready");
  const Handle<RankReady> ready = Scenes::Find<RankReady>();
  ASSERT_EQ(RankReady::rankViewState, ERankViewState::Start) << "the event runs by the server's clock";
  ASSERT_TRUE(RankReady::rankInfo) << "the ranking was fetched";

  // The reward brackets.
  Tap("rankRewards");
  driver->WaitUntil([] { return bool(Scenes::Find<RankRewardPopup>()); }, "the brackets");
  driver->Wait(0.5f);
  Shot("rank-rewards");
  CloseByTheHubsBackButton("RankRewardPopup");

  // The rules, which the hub's back button puts away, the event's screen staying.
  Tap("rankRules");
  driver->WaitUntil([&] { return ready->slider->IsOpen(); }, "the rules");
  driver->Wait(0.5f);
  ExpectTheHubsBackButtonAlone(ready->GetNode(), "the rules");
  Shot("rank-rules");
  Tap("backBtn");
  driver->WaitUntil([&] { return !ready->slider->IsOpen(); }, "the rules put away");
  EXPECT_TRUE(ReadyIsUp());

  // The day's free battle.
  Tap("rankEnter");
  driver->WaitFor("rankFree");
  Shot("rank-enter");
  Tap("rankFree");
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<RankResult>()); }, "the result");
  driver->WaitFor("btnRetry");
  driver->Wait(1);
  Shot("rank-result");
  const Handle<RankResult> result = Scenes::Find<RankResult>();
  ASSERT_TRUE(result->rankInfo);
  EXPECT_GT(result->rankInfo->Ranks.Count(), 1) << "the player stands among others";
  driver->Expect("rankText", ToText(result->rankInfo->Rank));  // the place alone, as the heading's label reads it
  EXPECT_TRUE(result->rankInfo->Ranks.Any(
      [&](const Ref<FiddleRankUserInfo>& row) { return row->GameUserObjectID == Player()->objectId; }));
  Tap("btnRetry");
  driver->WaitUntil(ReadyIsUp, "the rank event again");

  // The leaders' list. This week's event keeps the leader's battle closed until the ranks are settled, unless it is
  // the player's own, and opens the others': the runner-up's plays again to its end on the replay controls.
  Tap("rankList");
  driver->WaitUntil([] { return bool(Scenes::Find<RankListPopup>()); }, "the ranking");
  driver->WaitFor("rankRow/replayBtn");
  driver->Wait(0.5f);
  Shot("rank-list");
  const List<Handle<UIListItemRank>> rows =
      Scenes::Find<RankListPopup>()->rankList->GetNode()->GetAllInChildren<UIListItemRank>().Where(
          [](const Handle<UIListItemRank>& row) { return row->IsActiveInScene() && row->data; });
  ASSERT_GE(rows.Count(), 2);
  ASSERT_EQ(rows[1]->data->Rank, 2);
  EXPECT_EQ(rows[0]->replayBtn->IsInteractable(), rows[0]->data->GameUserObjectID == Player()->objectId);
  EXPECT_TRUE(rows[1]->replayBtn->IsInteractable());
  // Tapped where the player sees it: when the runner-up is the player, their pinned row stands over their place in
  // the list and plays the same record.
  Tap(rows[1]->GetUserObjectId() == Player()->objectId ? "myRankRow/myReplayBtn" : "rankRow/replayBtn#2");
  driver->WaitFor("replay/pauseBtn");
  WaitForTheCover();  // the battle-loading cover lifts off the replay
  const Handle<ReplayController> replay = Scenes::Find<ReplayController>();
  Tap("replay/speed");
  Tap("replay/speed");
  for (int wait = 0; wait < 60 && replay->currentActionIndex < replay->actions.Count(); ++wait) driver->Wait(5);
  ASSERT_EQ(replay->currentActionIndex, replay->actions.Count()) << "the replay played to its end";
  driver->Wait(1);
  Shot("rank-replay");
  EXPECT_TRUE(replay->gm->battleStatus->IsOver || replay->gm->battleStatus->turn > 0);
  Tap("replay/quit");
  driver->WaitUntil([] { return !Scenes::Find<ReplayController>() && !Scenes::Find<GameView>(); },
                    "the replay to close");
  driver->Back();
  driver->WaitUntil(ReadyIsUp, "the rank event after the list");

  // The free battle is taken for the day: the next costs friend points, and survives a restart.
  const int points = Player()->FriendPoint;
  Tap("rankEnter");
  driver->WaitFor("rankFriendPoint");
  EXPECT_FALSE(ready->freePlayBtn->IsInteractable()) << "today's free battle is taken";
  Tap("rankFriendPoint");
  PlayBattle(BestCombinationBot, 1);
  EXPECT_LT(Player()->FriendPoint, points);
  RestartAndResume();
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<RankResult>()); }, "the result");
  driver->WaitFor("btnMenu");
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<RankReady>(Search::WithInactive); }, "the map");
  ExpectNoNotYet("the rank event");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// A battle cut off and taken up only once the ranks are settled counts no more: it is given up, the player is told,
// and the box leads to the map.
TEST_F(RankRoad, ABattleTakenUpAfterTheRanksAreSettledIsGivenUpAndLeadsToTheMap) {
  FirstStart();
  WaitForTheBotsDay();
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Rank");
  driver->WaitUntil(ReadyIsUp, "the rank event");
  Tap("rankEnter");
  driver->WaitFor("rankFree");
  Tap("rankFree");
  PlayBattle(BestCombinationBot, 1);
  const Ref<BattleSnapShot> cut = Battle()->master->battleStatus;
  ASSERT_FALSE(cut->IsOver);
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank[cut->GetIntModID()];
  const DateTime settled =
      event->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);

  Quit();
  serverClock = settled.AddMinutes(1).ToString("o");
  StartServer();
  Launch();
  WaitForHub();
  TakeTheDaysGift();  // a later day greets with its gift
  Tap("resumeBattle/yes");
  driver->WaitFor("PopupBox/ok");
  driver->Expect("PopupBox/label", "can no longer go on");
  EXPECT_FALSE(Battle()) << "the battle is not opened";
  EXPECT_TRUE(File::ListFiles(AppFolders::Cache() + "/Battle").Empty()) << "its save is gone";
  WaitForTheCover();
  Shot("rank-resume-settled");
  Tap("PopupBox/ok");
  driver->WaitUntil([] { return !Scenes::Find<RankReady>(Search::WithInactive); }, "the map");
  EXPECT_FALSE(driver->IsVisible("resumeBattle/yes"));
  Launch();
  WaitForHub();
  driver->Wait(2);
  EXPECT_FALSE(driver->IsVisible("resumeBattle/yes")) << "the server no longer holds it";
  ExpectNoNotYet("the settled rank event");
}

// Last week's challenge as the house's players finished it: this week's records, which their day has made, stand on
// last week's board too (the server's store, as a past week would have left it).
TEST_F(RankRoad, ThePastChallengesShowTheirWinnersAndTheFinalRankingOfEach) {
  FirstStart();
  WaitForTheBotsDay();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const auto board = store.QueryOne("SELECT board FROM rank_entries WHERE board LIKE 'Rank:%' LIMIT 1");
    ASSERT_TRUE(board) << "the house's players have played this week's challenge";
    const std::string now = (*board)["board"].AsText();
    const int past = std::stoi(now.substr(now.find(':') + 1)) - 1;
    store.Run(
        "INSERT INTO rank_entries (board, player_id, k1, k2, k3, k4, recorded_at, sort_key, record) "
        "SELECT ?, player_id, k1, k2, k3, k4, recorded_at, sort_key, "
        "json_set(record, '$.RankID', ?, '$.objectId', json_extract(record, '$.objectId') || 'past') "
        "FROM rank_entries WHERE board = ?",
        Format("Rank:{0}", past), past, now);
  }
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Rank");
  driver->WaitUntil(ReadyIsUp, "the rank event");
  Tap("rankPast");
  driver->WaitFor("winnerRow");
  driver->Wait(0.5f);
  Shot("rank-past");
  const Handle<RankMenu> menu = Scenes::Find<RankMenu>();
  ExpectTheHubsBackButtonAlone(menu->GetNode(), "the past challenges");
  ASSERT_EQ(menu->rankType, List<std::string>{"Weekly"});
  ASSERT_EQ(menu->topRankInfos.Count(), 1) << "only last week's challenge has its ranks settled and a winner";
  const Ref<FiddleRankUserInfo> winner = menu->topRankInfos[0];
  EXPECT_EQ(winner->Rank, 1);
  EXPECT_NE(winner->GameUserObjectID, Player()->objectId);

  // Its final ranking: the winner over the others, and no row of the player's, who did not take part.
  Tap("winnerRow/openRecord");
  driver->WaitFor("recordRow");
  driver->Wait(0.5f);
  Shot("rank-past-record");
  const List<Handle<UIListItemRank>> rows =
      menu->rankRecordView->rankRecordList->GetNode()->GetAllInChildren<UIListItemRank>().Where(
          [](const Handle<UIListItemRank>& row) { return row->IsActiveInScene() && row->data; });
  ASSERT_GE(rows.Count(), 2);
  EXPECT_TRUE(rows.All([](const Handle<UIListItemRank>& row) { return row->data->Rank > 1; }))
      << "the winner heads the view and is not listed again";
  EXPECT_FALSE(menu->rankRecordView->myRankRecord->IsActiveInScene());
  Tap("closeRecord");
  driver->WaitUntil([&] { return menu->scrollView->IsActiveInScene() && !driver->IsVisible("recordRow"); },
                    "the record to close");

  // The winner's battle is open to all once the ranks are settled; the list hides while it plays.
  Tap("winnerRow/replayBtn");
  driver->WaitFor("replay/pauseBtn");
  WaitForTheCover();  // the battle-loading cover lifts off the replay
  EXPECT_FALSE(menu->IsActiveInScene());
  Tap("replay/quit");
  driver->WaitUntil([&] { return !Scenes::Find<GameView>() && menu->IsActiveInScene(); }, "the winners again");
  driver->Back();
  driver->WaitUntil(ReadyIsUp, "the rank event after the past challenges");

  // On the next Monday evening this week's rewards are over and the next challenge has not opened: the map's token
  // leads to the past challenges, this week's now among them.
  Quit();
  serverClock = "2027-01-11T21:00:00Z";
  StartServer();
  Launch();
  WaitForHub();
  TakeTheDaysGift();                               // a new day
  if (driver->IsVisible("mapBtn")) Tap("mapBtn");  // the game may start again on the map
  driver->Wait(2);
  EXPECT_FALSE(driver->IsVisible("Rank")) << "no challenge is open";
  Tap("RankClosed");
  driver->WaitFor("winnerRow");
  driver->Wait(0.5f);
  Shot("rank-closed");
  EXPECT_EQ(Scenes::Find<RankMenu>()->topRankInfos.Count(), 2) << "last week's winner and this week's";
  CloseByTheHubsBackButton("Rank");
  ExpectNoNotYet("the past challenges");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
