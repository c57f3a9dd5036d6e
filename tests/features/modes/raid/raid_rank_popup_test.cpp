/*
 * Checks two steps that prepare rank rewards for display. RaidRankPopup::OrderedRewards reads the
 * installed master rows, sorts them and adds each title as one more reward, while
 * RankRewardListPopup::GetMergeList folds arena boxes of one kind together. Both hand back copies,
 * and each test ends by checking that the source objects did not change with the result.
 */
#include "features/modes/raid/raid_rank_popup.h"
#include "data/master/general_reward.h"
#include "data/master/master_fixture.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/player_fixture.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

class RaidRankRewardsTest : public PlayerTest {};

TEST_F(RaidRankRewardsTest, BandsByShareComeAfterEveryBandByRankAndATitleJoinsItsBandsRewardsOnlyInTheCopy) {
  // A bound of -1 means the row does not use that kind of band: rows 1, 3 and 4 go by rank, rows 0
  // and 2 by share.
  InstallRows("MasterRaidRankReward", R"([
      {"ID": 0, "MinRank": -1, "MaxRank": -1, "MinRankRatio": 0.5, "MaxRankRatio": 1, "Title": -1,
       "Rewards": [{"RewardType": "Gold", "RewardValue": 10}]},
      {"ID": 1, "MinRank": 4, "MaxRank": 10, "MinRankRatio": -1, "MaxRankRatio": -1, "Title": -1},
      {"ID": 2, "MinRank": -1, "MaxRank": -1, "MinRankRatio": 0, "MaxRankRatio": 0.5, "Title": -1},
      {"ID": 3, "MinRank": 1, "MaxRank": 1, "MinRankRatio": -1, "MaxRankRatio": -1, "Title": 7,
       "Rewards": [{"RewardType": "Cash", "RewardValue": 500}]},
      {"ID": 4, "MinRank": 4, "MaxRank": 10, "MinRankRatio": -1, "MaxRankRatio": -1, "Title": 0}])");
  const List<Ref<MasterRaidRankReward>> rows = RaidRankPopup::OrderedRewards();
  // Rank 1 leads, rows 1 and 4 both cover 4 to 10 and keep their table order, then the share from
  // 0 to 0.5 precedes the one from 0.5 to 1.
  EXPECT_EQ(rows.Select([](const auto& row) { return row->ID; }), (List<int>{3, 1, 4, 2, 0}));
  const auto kinds = [](const List<Ref<GeneralReward>>& rewards) {
    return rewards.Select([](const auto& reward) { return reward->RewardType + ":" + ToText(reward->RewardValue); });
  };
  EXPECT_EQ(kinds(rows[0]->Rewards), (List<std::string>{"Cash:500", "UserTitle:7"}));
  EXPECT_EQ(kinds(rows[2]->Rewards), (List<std::string>{"UserTitle:0"})) << "title 0 is a title";
  // This is row 1, which has neither a Rewards key nor a title, so its list is empty.
  EXPECT_EQ(kinds(rows[1]->Rewards), List<std::string>());
  EXPECT_EQ(MasterTable::Instance().MasterRaidRankReward[3]->Rewards.Count(), 1) << "the table keeps its rows";
}

TEST_F(RaidRankRewardsTest, ARowAddsUpArenaBoxesOfOneKindAndLeavesEveryOtherRewardAndItsInputAlone) {
  const List<Ref<GeneralReward>> rewards = {New<GeneralReward>("PvPArenaBox", 1, 3), New<GeneralReward>("Cash", 100),
                                            New<GeneralReward>("PvPArenaBox", 2, 3), New<GeneralReward>("Cash", 100),
                                            New<GeneralReward>("PvPArenaBox", 5, 4)};
  rewards[0]->OverrideName = "named";
  rewards[0]->Highlight = true;
  const List<Ref<GeneralReward>> merged = RankRewardListPopup::GetMergeList(rewards);
  // The boxes with Extra 3 add up to 1 + 2 = 3 in the place of the first, while the box with Extra
  // 4 stays apart. The two equal Cash rewards are not joined.
  EXPECT_EQ(merged.Select([](const auto& reward) {
    return Format("{0}:{1}:{2}", reward->RewardType, reward->RewardValue, reward->Extra);
  }),
            (List<std::string>{"PvPArenaBox:3:3", "Cash:100:-1", "Cash:100:-1", "PvPArenaBox:5:4"}));
  EXPECT_EQ(rewards[0]->RewardValue, 1) << "the input is left as it was";
  EXPECT_EQ(merged[0]->OverrideName, "named");
  EXPECT_FALSE(merged[0]->Highlight) << "a copy is not highlighted";
}

}  // namespace
