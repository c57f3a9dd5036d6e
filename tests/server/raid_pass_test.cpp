#include "data/master/general_reward.h"
#include "data/master/master_raid_pass.h"
#include "data/player/pass_records.h"
#include "server/service_fixture.h"

namespace {

// A pass of boss 7 whose reward 3 pays 5 gold at 10 points and again every 10 points after; the player has 40.
class RaidPassTest : public ServiceTest {
 protected:
  RaidPassTest() {
    MasterTable& tables = MasterTable::Instance();
    const auto pass = New<MasterRaidPass>();
    pass->ID = 0;
    pass->Enabled = true;
    pass->BossID = {7};
    pass->RewardGroup = 1;
    pass->BeginDate.date = DateTime(2030, 5, 1);
    pass->EndDate.date = DateTime(2030, 6, 1);
    const auto reward = New<MasterRaidPassReward>();
    reward->ID = 3;
    reward->Group = 1;
    reward->BossID = 7;
    reward->Score = 10;
    reward->RepeatScore = 10;
    reward->Reward = New<GeneralReward>("Gold", 5);
    tables.MasterRaidPass = {pass};
    tables.MasterRaidPassReward = {reward};
    RunAsFunction([](CloudCall& call) {
      call.user()->CurRaidPassInfo = New<RaidPassInfo>();
      call.user()->CurRaidPassInfo->MasterPassID = 0;
      call.user()->CurRaidPassInfo->PassPoints = Dict{{"7", 40}};
    });
  }
  int Gold() { return BootedUser()->Gold; }
};

// Each claim of a repeating reward pays one round of its points, and a claim of all pays every round left; only a try
// of the same press after a lost answer is answered from the first.
TEST_F(RaidPassTest, ARepeatingRewardPaysEachRoundOfItsPointsOnce) {
  const int gold = Gold();
  const Answer first = Press("claim-1", "ReqRaidPassReward", {{"RewardID", 3}});
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(ToJson(Press("claim-1", "ReqRaidPassReward", {{"RewardID", 3}}).envelope), ToJson(first.envelope));
  EXPECT_EQ(Gold(), gold + 5);

  const Answer second = Press("claim-2", "ReqRaidPassReward", {{"RewardID", 3}});
  EXPECT_EQ(second.error, "");
  EXPECT_EQ(ToJson(second.result["Rewards"]), R"([{"Gold":5}])");
  EXPECT_EQ(Gold(), gold + 10) << "the second round of points pays";

  const Answer all = Press("all-1", "ReqRaidPassRemainRewards");
  EXPECT_EQ(all.error, "");
  EXPECT_EQ(all.result["Rewards"].AsList().Count(), 2);
  EXPECT_EQ(Gold(), gold + 20) << "the rounds left after the claims";
  EXPECT_EQ(Press("all-2", "ReqRaidPassRemainRewards").error, "ERROR_ALREADY_TAKEN");
  EXPECT_EQ(Press("claim-3", "ReqRaidPassReward", {{"RewardID", 3}}).error, "ERROR_ALREADY_TAKEN");

  RunAsFunction([](CloudCall& call) { call.user()->CurRaidPassInfo->PassPoints = Dict{{"7", 50}}; });
  EXPECT_EQ(Press("all-3", "ReqRaidPassRemainRewards").error, "") << "a claim of all once more points came";
  EXPECT_EQ(Gold(), gold + 25);
}

// The pass screen asks for the player's state when its pass ends, and closes on a player who has none left.
TEST_F(RaidPassTest, AnEndedPassIsLetGoWhenThePlayersStateIsAskedFor) {
  now = DateTime(2030, 6, 1);
  EXPECT_EQ(Press("claim-1", "ReqRaidPassReward", {{"RewardID", 3}}).error, "RAID_PASS_ENDED");
  ASSERT_EQ(Call("FetchUserInfo").error, "");
  EXPECT_EQ(BootedUser()->CurRaidPassInfo->MasterPassID, -1);
  EXPECT_EQ(BootedUser()->CurRaidPassInfo->GetPoint(7), 0);
}

}  // namespace
