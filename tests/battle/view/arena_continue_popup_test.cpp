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

// Two stages cleared, each giving its reward and its coins, and the third to come. What was taken stands a row each,
// named by the stage that gave it, the coins of both added up in a last row named by what they are; the coming
// stage's reward is named by its own number, so the rows behind and the row ahead read apart as the stage counter
// numbers them. The list is as high as its rows: the coming reward stands right under it.
TEST_F(ArenaContinuePopupTest, WhatWasTakenIsNamedByTheStageThatGaveItAndTheComingStageStandsRightUnderIt) {
  box->data->StageNum = 2;
  Change([&] {
    for (const int gold : {150, 300, 600}) state->User->reservedRewards.Add(New<GeneralReward>("Gold", gold));
    for (const int coins : {10, 10, 15}) state->User->coinRewards.Add(New<GeneralReward>("ArenaContentCoin", coins));
    Take("Gold", 150);
    Take("ArenaContentCoin", 10);
    Take("Gold", 300);
    Take("ArenaContentCoin", 10);
  });
  box->data->reward = New<GeneralReward>("Gold", 600);
  view = OpenBox<ArenaContinuePopup>(box);
  List<std::string> rows;
  for (const Handle<Node>& row : view->rewardGrid->ArrangedChildren()) {
    if (!row->IsActive()) continue;
    const Handle<RewardBar> bar = row->Get<RewardBar>();
    rows.Add(bar->GetName() + " " + bar->rewardValue->GetText());
  }
  EXPECT_EQ(rows, (List<std::string>{"Stage 1 150", "Stage 2 300", "Arena coin 20"}));
  EXPECT_EQ(view->arenaStageReward->GetName(), "Stage 3");
  EXPECT_EQ(view->arenaStageReward->rewardValue->GetText(), "600");
  EXPECT_EQ(view->GetAllInChildren<RewardBar>().Count(), ShownRows() + 1) << "the coming stage shows its reward alone";

  // No band: the list is its rows' height, and the coming reward stands a gap under it.
  const Handle<Node> root = view->GetNode();
  const Rect list = view->scrollView->BoundsIn(root);
  const Rect coming = view->arenaStageReward->Get<Widget>()->BoundsIn(root);
  EXPECT_NEAR(list.height, view->rewardGrid->Extent().y, 1);
  EXPECT_GT(list.Bottom() - coming.Top(), 0);
  EXPECT_LT(list.Bottom() - coming.Top(), 30) << "the gap between what was taken and what comes";
  Shot("arena-continue-rows");
}

// The rows stand one under another, so the list may scroll once they pass two lines of one row each. It is as high
// as its rows, never with an empty band under them, up to five and a half rows: the half says that more lie below.
TEST_F(ArenaContinuePopupTest, WhatWasTakenScrollsOnceItPassesTwoLinesAndShowsFiveAndAHalfRowsAtMost) {
  struct Case {
    int rows;
    bool scrolls;
    float shown;  // rows in sight
  };
  for (const Case& c : {Case{2, false, 2}, Case{3, true, 3}, Case{5, true, 5}, Case{8, true, 5.5f}}) {
    Change([&] {
      state->takenItems.Clear();
      for (int row = 0; row < c.rows - 1; ++row) Take("Gold", 100 + row);
      Take("ArenaContentCoin", 10);
    });
    if (!view) {
      view = OpenBox<ArenaContinuePopup>(box);
    } else {
      view->Apply(shown);
      Settle();
    }
    EXPECT_EQ(ShownRows(), c.rows);
    EXPECT_EQ(view->scrollView->IsEnabled(), c.scrolls) << c.rows << " rows";
    const float extent = view->rewardGrid->Extent().y;
    EXPECT_NEAR(view->scrollView->BoundsIn(view->GetNode()).height, extent * c.shown / c.rows, 1) << c.rows << " rows";
    if (c.rows == 5) Shot("arena-continue-five-rows");
  }
  Shot("arena-continue-eight-rows");
}

}  // namespace
