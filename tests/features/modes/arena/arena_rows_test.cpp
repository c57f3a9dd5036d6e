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
  const List<Ref<GeneralReward>> rows = ArenaContinuePopup::Rows(taken);
  List<std::string> shown;
  for (const Ref<GeneralReward>& row : rows) shown.Add(Format("{0} {1}", row->RewardType, row->RewardValue));
  EXPECT_EQ(shown, (List<std::string>{"Gold 150", "RandomCard 3", "Gold 300", "HeroPiece 2", "ArenaContentCoin 50"}));
  EXPECT_TRUE(ArenaContinuePopup::Rows({New<GeneralReward>("Gold", 150)}).Count() == 1) << "no coins, no coin row";
  EXPECT_EQ(taken[1]->RewardValue, 150) << "the battle's own rewards are left as they were";

  EXPECT_TRUE(ArenaContinuePopup::Scrolls(9, 4));
  EXPECT_FALSE(ArenaContinuePopup::Scrolls(8, 4));
}

TEST(ArenaRows, ResultRowsAreCountedByStageAndAPerStageCountOfNoneCountsOne) {
  struct Case {
    int rowCounter;
    int perStage;
    int stage;
  };
  // Ten rewards over five stages: two a stage, the counter starting at the per-stage count.
  for (const Case& c : {Case{2, 2, 1}, Case{3, 2, 1}, Case{4, 2, 2}, Case{5, 2, 2}, Case{1, 0, 1}, Case{3, 0, 3}}) {
    EXPECT_EQ(ArenaResult::StageOfRow(c.rowCounter, c.perStage), c.stage) << c.rowCounter << " / " << c.perStage;
  }
}

}  // namespace
