#include "features/modes/rank/rank_ready.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/rank/rank_list_popup.h"
#include "features/modes/rank/rank_reward_popup.h"
#include "platform/render/screen.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/display/rank_reward_row.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/screen_fixture.h"

namespace {

Ref<FiddleRankUserInfo> Record(const std::string& id, const std::string& owner, double score, int rank) {
  const auto record = New<FiddleRankUserInfo>();
  record->objectId = id;
  record->GameUserObjectID = owner;
  record->Nickname = owner + "#0001";
  record->Score = score;
  record->Rank = rank;
  record->PlayCount = 4;
  return record;
}

// The first challenge of the table, at noon of its second day, with the ranking already fetched: the player and the
// record to beat are given by each test.
class RankReadyBoxes : public ScreenTest {
 protected:
  RankReadyBoxes() {
    event = MasterTable::Instance().MasterRank.First();
    Util::SetServerTime(event->OpenTime.ToServerTime().AddHours(36));
    RankReady::rankInfo = New<FiddleRankInfo>();
    RankReady::rankInfo->RankID = event->ID;
    RankReady::rankInfo->timeStamp = static_cast<float>(FrameClock::UnscaledNow());
    RankReady::rankInfo->TopRanks = {Record("a", "ada", 900, 1), Record("b", "bo", 800, 2)};
  }
  ~RankReadyBoxes() override { RankReady::rankInfo = nullptr; }

  Handle<RankReady> OpenReady(const Ref<FiddleRankUserInfo>& mine, const Ref<FiddleRankUserInfo>& target) {
    RankReady::rankInfo->MyRank = mine;
    RankReady::rankInfo->TargetRank = target;
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->GUID == "Rank"; });
    return Open<RankReady>("RankReady", [this, token](Handle<RankReady> ready) { ready->Init(user, token, false); });
  }

  Ref<MasterRank> event;
};

TEST_F(RankReadyBoxes, ALeaderSeesTheFirstPlaceViewWithTheRunnerUpAndOthersTheirOwnRecordAndTheOneToBeat) {
  const Handle<RankReady> ready = OpenReady(Record("a", user->objectId, 987'654'321, 1), Record("b", "bo", 800, 2));
  ASSERT_EQ(RankReady::rankViewState, ERankViewState::Start);
  Shot("rank-ready-first");
  EXPECT_TRUE(ready->firstRankBoxView->IsActiveInScene());
  EXPECT_FALSE(ready->rankBoxView->IsActiveInScene() || ready->rankBoxEmpty->IsActiveInScene());
  EXPECT_FALSE(ready->rankBoxWinner->IsActiveInScene()) << "while the event runs, the leader is the player's view";
  EXPECT_TRUE(ready->winnerTitle->IsActiveInScene()) << "the caption stays over the running view's boxes";
  EXPECT_EQ(ready->winnerTitle->GetText(), ClientUtil::GetLocalStr("LABEL_RANK_WINNER_NOW"));
  EXPECT_EQ(ready->firstRankBoxTarget->rank->nickName->GetText(), "bo[99]#0001[-]");

  RankReady::rankInfo->MyRank = Record("c", user->objectId, 700, 3);
  ready->UpdateRankInfo();
  EXPECT_TRUE(ready->rankBoxView->IsActiveInScene());
  EXPECT_FALSE(ready->firstRankBoxView->IsActiveInScene());
  EXPECT_TRUE(ready->rankBoxMine->main->IsActiveInScene() && ready->rankBoxTarget->main->IsActiveInScene());

  RankReady::rankInfo->MyRank = Record("", user->objectId, -1, 0);
  ready->UpdateRankInfo();
  EXPECT_TRUE(ready->rankBoxEmpty->IsActiveInScene()) << "no record yet";
  EXPECT_FALSE(ready->rankBoxView->IsActiveInScene() || ready->firstRankBoxView->IsActiveInScene());
}

// While the ranks are counted, a record tells only its score and plays, a missing one reads as nought of both, and the
// leader is withheld; once settled, the leader shows again.
TEST_F(RankReadyBoxes, WhileTheRanksAreCountedTheBoxesTellScoresAndPlaysAndWithholdTheLeader) {
  const DateTime close = event->CloseTime.ToServerTime();
  Util::SetServerTime(close.AddMinutes(1));
  const Handle<RankReady> ready = OpenReady(Record("c", user->objectId, 12345, 3), Record("b", "bo", 800, 2));
  ASSERT_EQ(RankReady::rankViewState, ERankViewState::Calc);
  Shot("rank-ready-calc");
  const Handle<RankBoxUser> mine = ready->rankBoxMine;
  EXPECT_TRUE(mine->history->IsActiveInScene());
  EXPECT_FALSE(mine->main->IsActiveInScene() || mine->empty->IsActiveInScene());
  EXPECT_EQ(mine->score->GetText(), "Score 12,345");
  EXPECT_EQ(mine->rank->playCount->GetText(), "×4");
  mine->Apply(Record("c", user->objectId, 12'345.6, 3));
  EXPECT_EQ(mine->score->GetText(), "Score 12,346") << "a part point rounds as the ranking's rows write it";
  EXPECT_TRUE(ready->rankBoxWinner->calcNickName->IsActiveInScene());
  EXPECT_FALSE(ready->rankBoxWinner->main->IsActiveInScene());

  mine->Apply(Record("", user->objectId, -1, 0));
  EXPECT_TRUE(mine->history->IsActiveInScene());
  EXPECT_FALSE(mine->main->IsActiveInScene() || mine->empty->IsActiveInScene());
  EXPECT_EQ(mine->score->GetText(), "Score 0");
  EXPECT_EQ(mine->rank->playCount->GetText(), "×0");

  ready->rankBoxWinner->Apply({});
  EXPECT_TRUE(ready->rankBoxWinner->calcNickName->IsActiveInScene()) << "with no leaders, only the stand-in shows";
  EXPECT_FALSE(ready->rankBoxWinner->empty->IsActiveInScene() || ready->rankBoxWinner->main->IsActiveInScene());

  Util::SetServerTime(close.AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute + 1));
  ready->UpdateRankInfo();
  ready->ChangeRankView(ERankViewState::End);
  Settle();
  Shot("rank-ready-end");
  EXPECT_TRUE(ready->rankBoxWinner->main->IsActiveInScene());
  EXPECT_EQ(ready->rankBoxWinner->rank->nickName->GetText(), "ada[99]#0001[-]");
  EXPECT_FALSE(ready->rankBoxWinner->calcNickName->IsActiveInScene());
  EXPECT_TRUE(mine->main->IsActiveInScene() && !mine->history->IsActiveInScene());
}

// When the claims of the last event run out with no event to come, the screen turns to what it shows when opened then:
// that nothing is on, over the first event's rules, with no way in and no claim left to press.
TEST_F(RankReadyBoxes, WhenTheLastClaimsRunOutTheScreenSaysNothingIsOnAndOffersNothing) {
  const Ref<MasterRank> last = MasterTable::Instance().MasterRank.Last();
  const DateTime claimsEnd =
      last->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardEndTimeMinute);
  RankReady::rankInfo->RankID = last->ID;
  RankReady::rankViewState = ERankViewState::End;
  Util::SetServerTime(claimsEnd.AddSeconds(-2));
  const Handle<RankReady> ready = OpenReady(Record("m", user->objectId, 10, 7), Record("b", "bo", 800, 2));
  ASSERT_EQ(ready->masterRank, last);
  EXPECT_TRUE(ready->rewardClaimBtn->IsActiveInScene() && ready->rewardClaimBtn->IsInteractable());

  const auto offersNothing = [](const Handle<RankReady>& screen) {
    EXPECT_EQ(screen->mainTimerDesc->GetText(), ClientUtil::GetLocalStr("UNDER_CONSTRUCTION"));
    EXPECT_EQ(screen->mainTimerTime->GetText(), "");
    EXPECT_EQ(screen->ruleDesc->GetText(), ClientUtil::GetLocalStr(MasterTable::Instance().MasterRank[0]->Desc));
    for (const Handle<Node>& button :
         {screen->enterBtn->GetNode(), screen->rewardClaimBtn->GetNode(), screen->noRewardBtn}) {
      EXPECT_FALSE(button->IsActiveInScene()) << button->Name();
    }
  };
  Util::SetServerTime(claimsEnd.AddSeconds(1));
  engine->StepFor(2.5f);
  EXPECT_FALSE(ready->masterRank);
  offersNothing(ready);
  Shot("rank-ready-nothing-on");
  ready->Close();
  Settle();

  offersNothing(OpenReady(Record("m", user->objectId, 10, 7), Record("b", "bo", 800, 2)));
}

TEST_F(RankReadyBoxes, TheRulesComeDownAsADrawerThatTheBackKeyPutsAway) {
  const Handle<RankReady> ready = OpenReady(Record("c", user->objectId, 700, 3), Record("b", "bo", 800, 2));
  EXPECT_FLOAT_EQ(ready->slider->openPos, -ready->ruleBg->Height());
  driver->Tap("rankRules");
  Settle();
  Shot("rank-rules");
  EXPECT_TRUE(ready->slider->IsOpen());
  ready->ReqClose();
  Settle();
  EXPECT_FALSE(ready->slider->IsOpen());
  EXPECT_FALSE(ready->sceneClosed) << "the back key closed only the drawer";
}

// Thirty leaders with the player twentieth: the player's own row waits at the bottom of the band while theirs is
// below it, stands level with it once it is scrolled into sight, and rests at the bottom when the list has none.
TEST_F(RankReadyBoxes, ThePlayersOwnRowFollowsTheirRowInsideTheBand) {
  const auto ranking = New<FiddleRankInfo>();
  ranking->RankID = event->ID;
  for (int place = 1; place <= 30; ++place) {
    const std::string owner = place == 20 ? user->objectId : Format("Wilhelmina of the Long Road {0}", place);
    ranking->TopRanks.Add(Record(Format("r{0}", place), owner, 1'234'567'890.0 - place, place * 41));
  }
  ranking->MyRank = ranking->TopRanks[19];
  const Handle<RankListPopup> popup =
      Open<RankListPopup>("RankListPopup", [&](Handle<RankListPopup> shown) { shown->Apply(ranking, event, user); });
  const Handle<UIListItemMyRank> pinned = popup->myRank;
  const auto [bottom, top] =
      ScrollBand(pinned->scrollView, pinned->scrollParent, pinned->scrollMaxYOffset, pinned->scrollMinYOffset);
  EXPECT_NEAR(pinned->GetNode()->WorldPosition().y, bottom, 0.5f);

  popup->scrollView->Reveal(pinned->OwnRow()->GetNode(), 1000);
  engine->StepFor(2);
  Shot("rank-list-own");
  const float own = pinned->OwnRow()->GetNode()->WorldPosition().y;
  ASSERT_TRUE(own > bottom && own < top) << "the player's row is in sight";
  EXPECT_NEAR(pinned->GetNode()->WorldPosition().y, own, 0.5f);

  ranking->TopRanks.RemoveAt(19);
  popup->ShowTopRank();
  Settle();
  EXPECT_FALSE(pinned->OwnRow());
  EXPECT_NEAR(pinned->GetNode()->WorldPosition().y, bottom, 0.5f);
}

// The player's own ranking, the player last in it: the list springs towards the player's row, past the list's end, and
// rests held inside its bounds with the row in sight.
TEST_F(RankReadyBoxes, TheOwnRankingSpringsToThePlayersRowAndRestsInsideTheList) {
  const auto ranking = New<FiddleRankInfo>();
  ranking->RankID = event->ID;
  for (int place = 1; place <= 30; ++place) {
    const std::string owner = place == 30 ? user->objectId : Format("Leader {0}", place);
    ranking->Ranks.Add(Record(Format("r{0}", place), owner, 100'000.0 - place, place));
  }
  ranking->TopRanks = ranking->Ranks;
  ranking->MyRank = ranking->Ranks.Last();
  const Handle<RankListPopup> popup =
      Open<RankListPopup>("RankListPopup", [&](Handle<RankListPopup> shown) { shown->Apply(ranking, event, user); });
  popup->ShowMyRank();
  engine->StepFor(3);
  const Vec2 rest = popup->scrollView->Scroll();
  popup->scrollView->RestrictWithinBounds(true);
  EXPECT_EQ(popup->scrollView->Scroll(), rest) << "held inside the list";
  const Handle<UIListItemMyRank> pinned = popup->myRank;
  const auto [bottom, top] =
      ScrollBand(pinned->scrollView, pinned->scrollParent, pinned->scrollMaxYOffset, pinned->scrollMinYOffset);
  const float own = pinned->OwnRow()->GetNode()->WorldPosition().y;
  EXPECT_TRUE(own >= bottom - 0.5f && own < top) << "the player's row is in sight";
}

// Wherever the player ranks, at every screen size, each other leader's row can be scrolled wholly into sight clear
// of the player's pinned row: the pinned row hides only the row that it repeats.
TEST_F(RankReadyBoxes, EveryOtherLeaderCanBeScrolledClearOfThePlayersPinnedRow) {
  constexpr int kLeaders = 30;
  const auto clear = [](const Rect& row, const Rect& window, const Rect& pinned) {
    const float edge = row.height / 100;  // what rounding may leave, in the world's units
    const Rect inside = window.Grown(edge, edge);
    return inside.Contains({row.x, row.y}) && inside.Contains({row.Right(), row.Top()}) &&
           !row.Grown(-edge, -edge).Overlaps(pinned);
  };
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    for (const int place : {1, 2, 9, kLeaders, 140}) {
      SCOPED_TRACE(Format("{0}x{1}, the player {2}", size.x, size.y, place));
      const auto ranking = New<FiddleRankInfo>();
      ranking->RankID = event->ID;
      for (int rank = 1; rank <= kLeaders; ++rank) {
        const std::string owner = rank == place ? user->objectId : Format("Leader {0}", rank);
        ranking->TopRanks.Add(Record(Format("r{0}", rank), owner, 100'000.0 - rank, rank));
      }
      ranking->MyRank = place <= kLeaders ? ranking->TopRanks[place - 1] : Record("m", user->objectId, 10, place);
      const Handle<RankListPopup> popup = Open<RankListPopup>(
          "RankListPopup", [&](Handle<RankListPopup> shown) { shown->Apply(ranking, event, user); });
      ASSERT_TRUE(popup);
      const List<Handle<UIListItemRank>> rows = popup->rankList->GetNode()->GetAllInChildren<UIListItemRank>().Where(
          [&](const Handle<UIListItemRank>& row) { return row->data && row->GetUserObjectId() != user->objectId; });
      ASSERT_EQ(rows.Count(), place <= kLeaders ? kLeaders - 1 : kLeaders);
      List<bool> seen = List<bool>::Filled(rows.Count(), false);
      for (int step = 0; step <= 60; ++step) {
        popup->scrollView->SetScrollFraction({0, step / 60.0f});
        engine->StepFrames(2);
        const Rect window = popup->scrollView->BoundsIn({});
        const Rect pinned = popup->myRank->Get<Widget>()->BoundsIn({});
        for (int index = 0; index < rows.Count(); ++index) {
          if (clear(rows[index]->Get<Widget>()->BoundsIn({}), window, pinned)) seen[index] = true;
        }
      }
      for (int index = 0; index < rows.Count(); ++index) {
        EXPECT_TRUE(seen[index]) << "rank " << rows[index]->data->Rank << " is never wholly in sight and clear";
      }
      popup->Close();
      Settle();
    }
  }
  Screen::SetSize(540, 960);
}

// Room below the leaders is made for a rank of 101 or further down, as the rank stands, whether or not the own row
// shows; the timer takes the screen's colour of a running event and then that of a closed one.
TEST_F(RankReadyBoxes, TheRankingMakesRoomForAFarOwnRowAndColoursItsTimerByThePhase) {
  const auto ranking = New<FiddleRankInfo>();
  ranking->RankID = event->ID;
  ranking->TopRanks = {Record("a", "ada", 900, 1), Record("b", "bo", 800, 2)};
  struct Case {
    const char* what;
    Ref<FiddleRankUserInfo> mine;
    bool spacer;
  };
  for (const Case& each : {Case{"the hundredth", Record("m", user->objectId, 10, 100), false},
                           {"the hundred and first", Record("m", user->objectId, 10, 101), true},
                           {"far down without a record", Record("", user->objectId, -1, 5000), true}}) {
    SCOPED_TRACE(each.what);
    ranking->MyRank = each.mine;
    const Handle<RankListPopup> popup =
        Open<RankListPopup>("RankListPopup", [&](Handle<RankListPopup> shown) { shown->Apply(ranking, event, user); });
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->rankListSpacer->IsActive(), each.spacer);
    EXPECT_FALSE(popup->empty->IsActive()) << "the leaders are there";
    // The player's own stretch has no rows yet: only the leaders' list says it is empty.
    popup->OnChangeRankView();
    EXPECT_FALSE(popup->empty->IsActive());
    popup->OnChangeRankView();
    ASSERT_GE(popup->colorRankViewLabel.Count(), 3);
    EXPECT_EQ(popup->timer->GetColor(),
              popup->colorRankViewLabel[Util::GetServerTime() < event->CloseTime.ToServerTime() ? 1 : 2]);
    popup->Close();
    Settle();
  }
}

// The entry screen hides under its ranking; a replay watched from the ranking gives the screen back to the ranking
// alone, and the entry screen comes back when the ranking closes.
TEST_F(RankReadyBoxes, AReplayWatchedFromTheRankingReturnsToTheRanking) {
  const Handle<RankReady> ready = OpenReady(Record("m", user->objectId, 10, 7), Record("b", "bo", 800, 2));
  ready->ShowTopRankViewPopup();
  Settle();
  const Handle<RankListPopup> ranking = Top<RankListPopup>();
  ASSERT_TRUE(ranking);
  EXPECT_FALSE(ready->IsActive());
  const Handle<ScenePopupController> battle =
      Scenes::LoadText(R"(<Scene name="Battle2"><UIRoot component="ScenePopupController"/></Scene>)")
          ->Find<ScenePopupController>();
  ASSERT_TRUE(battle);
  ready->OnMessage(battle.Get(), EPopupMsg::Opened, {});
  ready->OnMessage(battle.Get(), EPopupMsg::Closed, {});
  EXPECT_FALSE(ready->IsActive()) << "the ranking is still open over it";
  ranking->Close();
  Settle();
  EXPECT_TRUE(ready->IsActive());
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace

// The brackets list every one of the event's bands with its range; the player's own band is marked while the event
// runs, and no band while the ranks are counted.
TEST_F(RankReadyBoxes, TheRewardBracketsMarkThePlayersBandExceptWhileTheRanksAreCounted) {
  const auto marked = [this](ERankViewState state) {
    const Handle<RankRewardPopup> popup = Open<RankRewardPopup>(
        "RankRewardPopup", [this, state](Handle<RankRewardPopup> shown) { shown->Init(event, 7, state); });
    List<std::string> bands;
    for (const Handle<ListItemRankReward>& row : popup->rewardList->GetAllItems<ListItemRankReward>()) {
      if (row->box->IsActive()) bands.Add(row->rank->GetText());
    }
    EXPECT_EQ(popup->rewardList->GetAllItems<ListItemRankReward>().Count(), event->RewardInfo.Count());
    popup->Close();
    return bands;
  };
  const Ref<RankReward> band = event->GetRewardInfo(7);
  ASSERT_TRUE(band);
  const List<std::string> running = marked(ERankViewState::Start);
  ASSERT_EQ(running.Count(), 1);
  EXPECT_NE(running[0].find(std::to_string(band->Rank)), std::string::npos) << running[0];
  EXPECT_TRUE(marked(ERankViewState::Calc).Empty());
}
