/*
 * Claims level pack rewards through the server and checks who may take which part, and when. The
 * fixture puts its own packs and rows into the loaded tables and empties the player's purse, so
 * the cash and gold read later are the sum of what the claims paid. A row has a paid part for
 * buyers and may have a free one, each with its own record of what was taken.
 */
#include "data/master/general_reward.h"
#include "data/master/master_level_up_pack.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

// A level pack of step 1 (rows at levels 0, 10 and 20, each 100 cash for buyers and, from level 10, 500 gold for
// everyone) and a retired one of step 2 with one row. The player is level 15 and has bought neither.
class LevelUpPackTest : public ServiceTest {
 protected:
  LevelUpPackTest() {
    SignUpPlayer("ada");
    MasterTable& tables = MasterTable::Instance();
    tables.LevelUpPackShop = {Pack(0, 1, true), Pack(1, 2, false)};
    tables.MasterLvUPPackageReward = {Row(0, 1, 0, false), Row(1, 1, 10, true), Row(2, 1, 20, true),
                                      Row(3, 2, 5, false)};
    RunAsFunction([](CloudCall& call) {
      call.user()->Level = 15;
      call.user()->Cash = 0;
      call.user()->Gold = 0;
    });
  }

  // ID and Step are separate: purchases are kept by pack ID, while rows belong to a pack by its
  // step. Pack 0 thus owns the rows of step 1, and pack 1 those of step 2.
  static Ref<MasterLevelUpPackShopItem> Pack(int id, int step, bool enabled) {
    const auto pack = New<MasterLevelUpPackShopItem>();
    pack->ID = id;
    pack->Step = step;
    pack->Enabled = enabled;
    pack->MarketItemID = Format("levelup.{0}", id);
    return pack;
  }
  static Ref<MasterLvUPPackageReward> Row(int id, int step, int condition, bool free) {
    const auto row = New<MasterLvUPPackageReward>();
    row->ID = id;
    row->Enabled = true;
    row->Step = step;
    row->Condition = condition;
    row->Reward = {New<GeneralReward>("Cash", 100)};
    if (free) row->FreeReward = {New<GeneralReward>("Gold", 500)};
    return row;
  }

  // Writes the purchase straight into the player's history, with no payment involved.
  void Buy(int packId) {
    RunAsFunction([&](CloudCall& call) { call.user()->LevelUpPackShopHistory.Add(packId); });
  }
  // Brings both forms of refusal, an ErrNo in a normal answer and an error status, into one
  // string. "0" means that the claim was paid.
  std::string Claim(const Dict& params) {
    const Answer answer = Call("ReqGappaLvUpReward", params);
    return answer.status == 200 ? answer.result["ErrNo"].ToString() : answer.error;
  }
  std::pair<int, int> CashAndGold() {
    const Ref<UserInfo> user = BootedUser();
    return {user->Cash, user->Gold};
  }
};

TEST_F(LevelUpPackTest, EachPartIsTakenOnceWhenReachedAndThePaidPartOnlyByABuyer) {
  EXPECT_EQ(Claim({{"AllTake", false}, {"RewardID", 1}, {"PackID", 0}}), "ERROR_ALREADY_TAKEN") << "not bought";
  EXPECT_EQ(Claim({{"AllTake", false}, {"RewardID", 1}, {"PackID", 0}, {"FreeTake", true}}), "0");
  EXPECT_EQ(CashAndGold(), std::pair(0, 500)) << "the free part is everyone's";
  EXPECT_EQ(Claim({{"AllTake", false}, {"RewardID", 1}, {"PackID", 0}, {"FreeTake", true}}), "ERROR_ALREADY_TAKEN")
      << "a repeat pays nothing";
  EXPECT_EQ(Claim({{"AllTake", false}, {"RewardID", 2}, {"PackID", 0}, {"FreeTake", true}}), "ERROR_ALREADY_TAKEN")
      << "level 20 is not reached";
  EXPECT_EQ(Claim({{"AllTake", false}, {"RewardID", 3}, {"PackID", 0}}), "SHOP_ITEM_NOT_FOUND") << "another pack's row";

  Buy(0);
  EXPECT_EQ(Claim({{"AllTake", false}, {"RewardID", 0}, {"PackID", 0}}), "0");
  EXPECT_EQ(CashAndGold(), std::pair(100, 500));
  // At level 15, row 0 is already taken and row 2 needs level 20, so only the 100 cash of row 1 is
  // added. Its free gold was taken before the purchase and is not paid again.
  EXPECT_EQ(Claim({{"AllTake", true}, {"RewardID", -1}, {"PackID", 0}}), "0");
  EXPECT_EQ(CashAndGold(), std::pair(200, 500)) << "all that was left to take: row 1's paid part";
  EXPECT_EQ(Claim({{"AllTake", true}, {"PackID", 0}}), "ERROR_ALREADY_TAKEN");
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->LevelUpPackRewardRecord, (List<int>{0, 1}));
  EXPECT_EQ(user->LevelUpPackFreeRewardRecord, (List<int>{1}));
}

// The offer of a retired pack claims by the row alone, for its buyers.
TEST_F(LevelUpPackTest, ARetiredPacksRowIsClaimedByItsIDForABuyer) {
  // Level 15 is past the row's condition of 5, so what is lacking here is the purchase.
  EXPECT_EQ(Claim({{"ID", 3}}), "ERROR_ALREADY_TAKEN");
  Buy(1);
  EXPECT_EQ(Claim({{"ID", 3}}), "0");
  EXPECT_EQ(Claim({{"ID", 3}}), "ERROR_ALREADY_TAKEN");
  EXPECT_EQ(CashAndGold(), std::pair(100, 0));
  EXPECT_NE(Claim({{"AllTake", true}, {"PackID", 1}}), "0") << "the pages name only packs on sale";
}

}  // namespace
