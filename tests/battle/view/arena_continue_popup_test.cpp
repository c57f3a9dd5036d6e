#include "battle/view/widgets/arena_continue_popup.h"

#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/popup_fixture.h"
#include "data/master/general_reward.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"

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

// The rows stand one under another, so the list scrolls once they pass two lines of one row each.
TEST_F(ArenaContinuePopupTest, WhatWasTakenScrollsOnceItPassesTwoLinesOfTheList) {
  struct Case {
    int stagesPaid;
    bool coins;
    int rows;
    bool scrolls;
  };
  for (const Case& c : {Case{1, true, 2, false}, Case{2, true, 3, true}, Case{4, true, 5, true}}) {
    Change([&] {
      state->takenItems.Clear();
      for (int stage = 0; stage < c.stagesPaid; ++stage) Take("Gold", 150 * (stage + 1));
      if (c.coins) Take("ArenaContentCoin", 10);
    });
    if (!view) {
      view = OpenBox<ArenaContinuePopup>(box);
    } else {
      view->Apply(shown);
      Settle();
    }
    EXPECT_EQ(ShownRows(), c.rows) << c.stagesPaid;
    EXPECT_EQ(view->scrollView->IsEnabled(), c.scrolls) << c.rows << " rows";
  }
  Shot("arena-continue-five-rows");
}

}  // namespace
