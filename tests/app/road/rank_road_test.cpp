#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/server_clock.h"
#include "data/master/master_rank.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/rank/rank_list_popup.h"
#include "features/modes/rank/rank_ready.h"
#include "features/modes/rank/rank_result.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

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
  driver->WaitFor("rankRewardsClose");
  driver->Wait(0.5f);
  Shot("rank-rewards");
  Tap("rankRewardsClose");
  driver->WaitUntil([&] { return !driver->IsVisible("rankRewardsClose"); }, "the brackets to close");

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
  Tap("rankRow/replayBtn#2");
  driver->WaitFor("replay/pauseBtn");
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

}  // namespace
