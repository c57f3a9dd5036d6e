#include "battle/view/widgets/arena_continue_popup.h"
#include "data/master/general_reward.h"
#include "features/modes/arena/arena_result.h"
#include "testing.h"

namespace {

TEST(ArenaRows, TheCoinsTakenAddUpIntoOneLastRowAndTheOtherRewardsKeepTheirOrder) {
  const List<Ref<GeneralReward>> taken = {New<GeneralReward>("ArenaContentCoin", 30), New<GeneralReward>("Gold", 150),
                                          New<GeneralReward>("ArenaContentCoin", 20)};
  const List<ArenaContinuePopup::Row> rows = ArenaContinuePopup::Rows(taken);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[0].reward->RewardType, "Gold");
  EXPECT_EQ(rows[0].index, 1) << "labelled by its place among the rewards taken";
  EXPECT_EQ(rows[1].reward->RewardType, "ArenaContentCoin");
  EXPECT_EQ(rows[1].reward->RewardValue, 50);
  EXPECT_EQ(rows[1].index, 3) << "the coins come after every reward taken";
  EXPECT_TRUE(ArenaContinuePopup::Rows({New<GeneralReward>("Gold", 1)}).Count() == 1) << "no coins, no coin row";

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
