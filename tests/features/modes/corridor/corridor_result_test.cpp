#include "features/modes/corridor/corridor_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "features/modes/corridor/corridor_menu.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/screen_fixture.h"

namespace {

class CorridorResultScreen : public ScreenTest {
 protected:
  Handle<CorridorDungeonResult> OpenResult() {
    const Handle<CorridorDungeonResult> screen = Open<CorridorDungeonResult>("CorridorDungeonResult");
    screen->master = New<GameMaster>();
    screen->master->battleStatus = New<BattleSnapShot>();
    screen->master->battleOrigin = New<BattleSnapShot>();
    screen->user = user;
    for (const Handle<Node>& part :
         {screen->rewardRoot, screen->rankRoot, screen->oldRank->GetNode(), screen->newRank->GetNode()}) {
      part->SetActive(false);
    }
    return screen;
  }

  struct Dealt {
    float first = 0;         // the scroll of the prizes' view as the first was dealt
    float last = 0;          // and once all have settled
    int stillWhile = 0;      // the most prizes dealt with the view still where it stood at the first
    bool wholeCells = true;  // while they were dealt, the view stood only whole cells from where it started
  };

  // Plays the answer to its end.
  static Dealt Play(const Handle<CorridorDungeonResult>& screen, Dict reply, Engine& engine) {
    screen->StartRoutine(screen->OnBattleEndComplete(std::move(reply)));
    std::optional<float> first;
    Dealt dealt;
    bool moved = false;
    for (int step = 0; step < 400 && !screen->btnMenu->IsActive(); ++step) {
      engine.StepFor(0.02f);
      const int shown = screen->rewardList->GetAllItems().Count(
          [](const Handle<UIListItemBase>& row) { return row->GetNode()->IsActive(); });
      if (shown > 0 && !first) first = screen->scrollView->Scroll().x;
      moved = moved || (first && std::abs(screen->scrollView->Scroll().x - *first) > 0.5f);
      const Handle<Grid> grid = screen->rewardGrid.As<Grid>();
      if (first && grid && grid->cellWidth > 0) {
        const float cells = (screen->scrollView->Scroll().x - *first) / grid->cellWidth;
        dealt.wholeCells = dealt.wholeCells && std::abs(cells - std::round(cells)) < 0.01f;
      }
      if (!moved) dealt.stillWhile = shown;
    }
    engine.StepFor(1);
    dealt.first = first.value_or(0);
    dealt.last = screen->scrollView->Scroll().x;
    return dealt;
  }

  static Dict Won(int prizes) {
    Dict reply = ParseJson(R"({"Win": true, "Score": "900", "OldScore": "400", "AddDistance": 1,
                               "NewRecord": {"Score": 900, "Rank": 4}, "NewRank": 4})")
                     .AsMap();
    List<Value> rewards;
    for (int i = 0; i < prizes; ++i) {
      rewards.Add(ParseJson(R"({"Distance": "3", "Reward": {"RewardType": "Gold", "RewardValue": 100}})"));
    }
    if (prizes > 0) reply.Set("Rewards", rewards);
    return reply;
  }
};

// A few distance prizes stand in the middle of their line and nothing moves; more than fit start at the left, and each
// prize that would stand past the right edge moves the line on by one cell at once, out of the player's hands until the
// last.
TEST_F(CorridorResultScreen, PrizesThatDoNotFitMoveTheLineACellForEachPastTheEdge) {
  for (const int count : {3, 8}) {
    SCOPED_TRACE(count);
    const Handle<CorridorDungeonResult> screen = OpenResult();
    const Dealt dealt = Play(screen, Won(count), *engine);
    ASSERT_TRUE(screen->btnNext->IsActive());
    const Handle<Grid> grid = screen->rewardGrid.As<Grid>();
    ASSERT_TRUE(grid);
    const float cell = grid->cellWidth;
    const float view = screen->scrollView->Size().x;
    const bool wide = count * cell - 5 > view;
    EXPECT_EQ(wide, count == 8);
    EXPECT_EQ(screen->scrollView->contentPivot, wide ? Pivot::Left : Pivot::Center);
    // Prize i's right edge stands (i + 1) cells from the line's left end.
    int passed = 0;
    for (int i = 0; wide && i < count; ++i) passed += (i + 1) * cell > view ? 1 : 0;
    EXPECT_NEAR(dealt.last - dealt.first, passed * cell, 1) << "a cell for each prize past the edge";
    EXPECT_EQ(dealt.stillWhile, wide ? static_cast<int>(view / cell) : count) << "the line waits for the edge";
    EXPECT_TRUE(dealt.wholeCells) << "the line steps a cell at once, never gliding";
    EXPECT_TRUE(screen->scrollView->draggable);
    Shot(Format("corridor-prizes-{0}", count));
    screen->Close();
    Settle();
  }
}

// A win without prizes shows the standing: the previous row slides off and the new one stands as far the other way
// when the score or the place changed, and the new row alone stands at home when neither did.
TEST_F(CorridorResultScreen, AWinWithoutPrizesShowsTheStandingAndThePreviousRowOnlyWhenItChanged) {
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed);
    const Ref<UserEventRankInfo> infos = CorridorDungeonMenu::CorridorDungeonRankInfos();
    infos->myRecord = New<UserEventRankRecord>();
    infos->myRecord->Score = changed ? 400 : 900;
    infos->myRecord->Rank = 4;
    const Handle<CorridorDungeonResult> screen = OpenResult();
    Dict reply = Won(0);
    if (!changed) reply.Set("OldScore", "900");
    Play(screen, reply, *engine);
    ASSERT_TRUE(screen->btnNext->IsActive());
    EXPECT_TRUE(screen->rankRoot->IsActive());
    EXPECT_FALSE(screen->rewardRoot->IsActive());
    EXPECT_EQ(screen->oldRank->GetNode()->IsActive(), changed);
    ASSERT_TRUE(screen->oldRankMove);
    EXPECT_FLOAT_EQ(screen->newRank->GetNode()->LocalPosition().y, changed ? -screen->oldRankMove->to.y : 0);
    if (changed) EXPECT_EQ(screen->oldRank->GetNode()->LocalPosition().y, screen->oldRankMove->to.y);
    EXPECT_EQ(screen->scoreRenewRoot->IsActive(), changed) << "a new best only above the old score";
    Shot(changed ? "corridor-standing-moved" : "corridor-standing");
    screen->Close();
    Settle();
  }
}

}  // namespace
