#include "battle/view/widgets/arena_continue_popup.h"

#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/popup_fixture.h"
#include "data/master/general_reward.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

class ArenaContinuePopupTest : public PopupTest {
 protected:
  ArenaContinuePopupTest() {
    box = New<IGPB_ArenaContinue>();
    box->data = New<ArenaContinueData>();
    box->data->StageNum = 4;
    box->data->reward = New<GeneralReward>("Gold", 600);
  }

  void Take(const std::string& type, int value) {
    const auto item = New<DroppedItem>();
    item->Reward = New<GeneralReward>(type, value);
    state->takenItems.Add(item);
  }
  int ShownRows() const {
    return view->rewardGrid->ArrangedChildren().Count([](const Handle<Node>& row) { return row->IsActive(); });
  }

  Ref<IGPB_ArenaContinue> box;
  Handle<ArenaContinuePopup> view;
};

// What was taken stands a row each, named by its reward, the coins added up in a last row, and the coming stage by its
// number from one, as the battle's own bar of it reads.
TEST_F(ArenaContinuePopupTest, WhatWasTakenStandsARowEachWithTheCoinsLastAndTheComingStageIsNumberedFromOne) {
  Change([&] {
    Take("Gold", 150);
    Take("ArenaContentCoin", 10);
    Take("Gold", 300);
    Take("ArenaContentCoin", 10);
  });
  view = OpenBox<ArenaContinuePopup>(box);
  List<std::string> rows;
  for (const Handle<Node>& row : view->rewardGrid->ArrangedChildren()) {
    if (!row->IsActive()) continue;
    const Handle<RewardBar> bar = row->Get<RewardBar>();
    rows.Add(bar->GetName() + " " + bar->rewardValue->GetText());
  }
  EXPECT_EQ(rows, (List<std::string>{"Gold 150", "Gold 300", "Arena coin 20"}));
  EXPECT_EQ(view->arenaStageReward->GetName(), "Stage 5");
  EXPECT_EQ(view->arenaStageReward->rewardValue->GetText(), "600");
  Shot("arena-continue-rows");
}

// The coming stage gives its arena coins besides its reward, as the battle's bar of the stage shows them; a stage past
// the arena's coin list gives none and shows no coin row.
TEST_F(ArenaContinuePopupTest, TheComingStagesArenaCoinsStandUnderItsReward) {
  Change([&] {
    for (const int coins : {10, 10, 15, 15, 20})
      state->User->coinRewards.Add(New<GeneralReward>("ArenaContentCoin", coins));
  });
  view = OpenBox<ArenaContinuePopup>(box);
  ASSERT_TRUE(view->arenaCoinReward->IsActive());
  EXPECT_EQ(view->arenaCoinReward->GetName(), "Stage 5");
  EXPECT_EQ(view->arenaCoinReward->rewardValue->GetText(), "20");
  EXPECT_EQ(view->arenaStageReward->rewardValue->GetText(), "600");
  Shot("arena-continue-coins");

  shown.Cast<IGPB_ArenaContinue>()->data->StageNum = 5;
  view->Apply(shown);
  EXPECT_FALSE(view->arenaCoinReward->IsActive());
}

// The rows stand one under another, so the list scrolls once they pass two lines of one row each.
TEST_F(ArenaContinuePopupTest, WhatWasTakenScrollsOnceItPassesTwoLinesOfTheList) {
  const List<std::string> kinds = {"Gold", "Cash", "Stamina", "SoulStone", "ArenaContentCoin"};
  struct Case {
    int kinds;
    bool scrolls;
  };
  for (const Case& c : {Case{2, false}, Case{3, true}, Case{5, true}}) {
    Change([&] {
      state->takenItems.Clear();
      for (int kind = 0; kind < c.kinds; ++kind) Take(kinds[kind], 150);
    });
    if (!view) {
      view = OpenBox<ArenaContinuePopup>(box);
    } else {
      view->Apply(shown);
      Settle();
    }
    EXPECT_EQ(ShownRows(), c.kinds);
    EXPECT_EQ(view->scrollView->IsEnabled(), c.scrolls) << c.kinds << " rows";
  }
  Shot("arena-continue-five-rows");
}

}  // namespace
