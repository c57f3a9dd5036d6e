

/*
 * Plays one raid through from summoning to payout, as two players who share a boss. The summoner
 * fights first and opens the raid to a friend, who fights on and lands the last blow. Both then
 * claim in turn, and the summoner takes the reward for the next level. Calls act for whichever
 * player's session is in the fixture's token, so the order of the token switches matters.
 */
#include "battle/model/card_info.h"
#include "server/calls/raid_store.h"

#include "server/raid_fixture.h"

namespace {

TEST_F(RaidTest, ADefeatedBossPaysEachFighterOnceByRankAfterTheFightingAndALevelOpensOnce) {
  // NewPlayer below replaces the token, so the summoner's id and session are kept here for
  // switching back.
  const std::string owner = playerId;
  const std::string ownerToken = token;
  const std::string raidId = Summon();
  Fight(raidId, 2);
  ASSERT_EQ(Call("OpenRaidToFriends", {{"RaidObjectID", raidId}}).status, 200);
  const std::string friendId = NewPlayer("friend");
  const std::string friendToken = token;
  Befriend(owner, friendId);
  // Six blows against the summoner's two put the friend ahead, which is why the claims below
  // expect rank 2 for the summoner and 1 for the friend.
  Fight(raidId, 6);
  EXPECT_EQ(Call("ClaimRaidReward", {{"RaidObjectID", raidId}}).error, "WAIT_CALULATION") << "the boss lives";

  // With 1 health left, any blow that does damage ends the raid, however much health the boss
  // started with.
  RunAsFunction([&](CloudCall& call) {
    RaidStore store(call);
    const Ref<UserRaid> raid = store.Find(raidId);
    raid->CurrentHP = 1;
    store.Save(*raid);
  });
  const auto [blow, end] = Fight(raidId);
  ASSERT_GT(blow, 0);
  const Ref<UserRaid> raid = Util::RecordFrom<UserRaid>(end.result["RaidInfo"]);
  EXPECT_LE(raid->CurrentHP, 0);
  EXPECT_EQ(raid->EndDate, now) << "the last blow ends the fighting";
  token = ownerToken;
  EXPECT_TRUE(BootedUser()->IsClearedRaidLevel(2, 1)) << "the summoner has cleared the level";
  EXPECT_EQ(Start(raidId).error, "RAID_ALREADY_FINISHED");

  now = now.AddSeconds(1);
  // Read before the claim, as the base for the check that gold was paid once.
  const int gold = BootedUser()->Gold;
  const Answer claim = Press("claim", "ClaimRaidReward", {{"RaidObjectID", raidId}});
  ASSERT_EQ(claim.status, 200) << claim.error;
  EXPECT_EQ(claim.result["Rank"].To<int>(), 2);
  // Summoner: 500 gold, 10 pieces, 2 star crystals, 3 boxes; place 2: 5 pieces, 1 star crystal, one extra box and
  // one of success. The crystals are those of the boss's hero, whose pieces it drops.
  const List<Value> rewards = claim.result["Rewards"].AsList();
  // 3 boxes as summoner, 1 extra for the place and 1 of success make 5.
  EXPECT_EQ(rewards.Count([](const Value& entry) { return entry.Contains("RaidBoxTier"); }), 5);
  const List<Value> crystals = rewards.Where([](const Value& entry) { return entry.Contains("TrPiece"); });
  ASSERT_EQ(crystals.Count(), 2);
  EXPECT_EQ(std::tuple(crystals[0]["TrPiece"].To<int>(), crystals[1]["TrPiece"].To<int>(),
                       crystals[0]["TrPieceID"].To<int>(), crystals[1]["TrPieceID"].To<int>()),
            std::tuple(2, 1, 27, 27));
  // Repeating the press name stands for a retry of the same call, so it must get the first answer
  // again, whereas the plain Call below is a new claim and is refused.
  EXPECT_EQ(Essence(Press("claim", "ClaimRaidReward", {{"RaidObjectID", raidId}}).result), Essence(claim.result))
      << "a lost answer";
  EXPECT_EQ(Call("ClaimRaidReward", {{"RaidObjectID", raidId}}).error, "ERROR_ALREADY_TAKEN") << "a new press";
  const std::string ownRecord =
      Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["MyRecord"]["objectId"].AsText();
  const Value kept = Call("GetRaidReplay", {{"RaidRecordID", ownRecord}}).result["RaidRecord"];
  EXPECT_FALSE(kept["UserAction"].AsText().empty()) << "the claim keeps the best battle for its replays";
  const Ref<UserInfo> paid = BootedUser();
  EXPECT_EQ(paid->TakenRaidRankBoxCount, 1);
  // The 2 crystals as summoner and 1 for the place add up to 3.
  EXPECT_EQ(paid->GetResourceCount("TrPiece", CardInfo::CreateMockCardInfo(-1, 27)), 3);
  // Each tier 1 box adds 300 gold to the fixed 500, so two of them would make 1100 in all.
  const int goldFromBoxes = 300 * rewards.Count([](const Value& entry) { return entry.Get("RaidBoxTier") == "1"; });
  EXPECT_EQ(paid->Gold, gold + 500 + goldFromBoxes) << "paid once";

  token = friendToken;
  const Answer first = Press("claim", "ClaimRaidReward", {{"RaidObjectID", raidId}});
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_EQ(first.result["Rank"].To<int>(), 1);
  EXPECT_EQ(Essence(Press("claim", "ClaimRaidReward", {{"RaidObjectID", raidId}}).result), Essence(first.result));

  token = ownerToken;
  EXPECT_EQ(Call("ClaimRaidLevelOpenReward", {{"MasterMonsterID", 2}, {"Level", 2}}).status, 200);
  EXPECT_TRUE(BootedUser()->IsRewardedRaidLevel(2, 2));
  Summon(2);
}

}  // namespace
