#include "battle/view/widgets/arena_continue_popup.h"
#include "data/master/general_reward.h"
#include "features/modes/arena/arena_result.h"
#include "testing.h"

namespace {

TEST(ArenaRows, WhatWasTakenStandsARowEachInOrderTheCoinsAddedUpInALastRow) {
  const List<Ref<GeneralReward>> taken = {New<GeneralReward>("ArenaContentCoin", 30),
                                          New<GeneralReward>("Gold", 150),
                                          New<GeneralReward>("RandomCard", 3),
                                          New<GeneralReward>("ArenaContentCoin", 20),
                                          New<GeneralReward>("Gold", 300),
                                          New<GeneralReward>("HeroPiece", 2, 7)};
  const List<ArenaContinuePopup::TakenRow> rows = ArenaContinuePopup::Rows(taken, {0, 0, 1, 1, 2, 2});
  List<std::string> shown;
  for (const auto& row : rows) {
    shown.Add(Format("{0} {1} at {2}", row.reward->RewardType, row.reward->RewardValue, row.stage));
  }
  EXPECT_EQ(shown, (List<std::string>{"Gold 150 at 0", "RandomCard 3 at 1", "Gold 300 at 2", "HeroPiece 2 at 2",
                                      "ArenaContentCoin 50 at -1"}));
  EXPECT_TRUE(ArenaContinuePopup::Rows({New<GeneralReward>("Gold", 150)}, {0}).Count() == 1) << "no coins, no coin row";
  EXPECT_EQ(taken[1]->RewardValue, 150) << "the battle's own rewards are left as they were";

  EXPECT_TRUE(ArenaContinuePopup::Scrolls(9, 4));
  EXPECT_FALSE(ArenaContinuePopup::Scrolls(8, 4));
}

// Each taken reward is put to the stage that gives it, walking on through the stages; a stage without coins gives one
// reward, so a reward's place in the list is no stage's number. What no stage gives stays with the stage reached.
TEST(ArenaRows, ATakenRewardBelongsToTheStageThatGivesItWhateverItsPlaceInTheList) {
  const auto r = [](const std::string& type, int value) { return New<GeneralReward>(type, value); };
  const List<List<Ref<GeneralReward>>> given = {{r("Gold", 150), r("ArenaContentCoin", 10)},
                                                {r("Gold", 150)},  // the same gold again, and no coins
                                                {r("Cash", 5), r("ArenaContentCoin", 15)}};
  struct Case {
    List<Ref<GeneralReward>> taken;
    List<int> stages;
  };
  for (const Case& c : {
           Case{{r("Gold", 150), r("ArenaContentCoin", 10), r("Gold", 150), r("Cash", 5), r("ArenaContentCoin", 15)},
                {0, 0, 1, 2, 2}},
           Case{{r("Gold", 150), r("Stamina", 3), r("ArenaContentCoin", 10), r("Gold", 150), r("Stamina", 3)},
                {0, 0, 0, 1, 1}},
           Case{{r("Cash", 5)}, {2}},
           Case{{r("Stamina", 3)}, {0}},
       }) {
    EXPECT_EQ(ArenaContinuePopup::TakenAt(c.taken, given), c.stages);
  }
}

// The result shares its reward rows out evenly over the stages counted (at least one), whole rows a stage; fewer rows
// than stages give one row a stage rather than a stage of none.
TEST(ArenaRows, AResultsRowsAreSharedOutEvenlyOverTheStagesCounted) {
  struct Case {
    int rewards, stages;
    List<int> labels;
  };
  for (const Case& c : {Case{10, 5, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}}, Case{5, 3, {1, 2, 3, 4, 5}},
                        Case{7, 3, {1, 1, 2, 2, 3, 3, 4}}, Case{2, 5, {1, 2}}, Case{3, 0, {1, 1, 1}}}) {
    List<int> labels;
    for (int row = 0; row < c.rewards; ++row) labels.Add(ArenaResult::StageOfRow(row, c.rewards, c.stages));
    EXPECT_EQ(labels, c.labels) << c.rewards << " rows over " << c.stages << " stages";
  }
}

}  // namespace
