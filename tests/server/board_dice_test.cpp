/*
 * Tests the dice board at two levels: the pure walk over a ring of tiles, and the requests that
 * roll, claim and rank on a running service. The walk tests hand MoveOnBoard a ring built in
 * memory and compare the tile IDs, gold and cycles it gives back. The service test writes its own
 * small board into the master tables, then runs one player through a chain in which each step
 * needs the one before: stamina charged, tokens earned, dice rolled, a cycle claimed, ranks read,
 * the event ended. As the service's dice are not fixed, its checks hold for whatever is thrown.
 */
#include "server/calls/board_dice.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_zudu_zorede.h"
#include "data/player/event_records.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "server/calls/guild_store.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// A ring of eight tiles: the start (paying 10 gold), rewards of 1 to 3 gold, a push two on at 3 and one back at 6.
List<Ref<MasterZuduZoredeTile>> Ring() {
  List<Ref<MasterZuduZoredeTile>> tiles;
  // The place in this list is the tile's position on the ring. An empty type marks a plain tile,
  // and the number is how far a push moves.
  const List<std::pair<std::string, int>> kinds = {{"Start", 0}, {"", 0}, {"", 0},         {"Forward", 2},
                                                   {"", 0},      {"", 0}, {"Backward", 1}, {"", 0}};
  for (int idx = 0; idx < kinds.Count(); ++idx) {
    const auto tile = New<MasterZuduZoredeTile>();
    // IDs run from 100 while positions run from 0, so a history holding positions instead of IDs
    // would not match.
    tile->ID = 100 + idx;
    tile->Idx = idx;
    tile->Type = kinds[idx].first;
    tile->Value = kinds[idx].second;
    // Tiles 1, 4 and 7 pay 2 gold, tiles 2 and 5 pay 3. The push tiles keep no reward, so a walk
    // pays for where the push ends.
    if (tile->Type.empty()) tile->Reward = New<GeneralReward>("Gold", idx % 3 + 1);
    if (tile->Type == "Start") tile->Reward = New<GeneralReward>("Gold", 10);
    tiles.Add(tile);
  }
  return tiles;
}

// Keeps the order of payment, so the tests also see that the start pays before the tile landed on.
List<int> Golds(const BoardRoll& roll) {
  return roll.rewards.Select([](const Ref<GeneralReward>& reward) { return reward->RewardValue; });
}

TEST(BoardDiceTest, ARollWalksTheRingPushesAndPaysTheStartForEachCycle) {
  struct Case {
    // The start of the walk is a position, but the expected tiles are IDs, beginning with the tile
    // left behind. From 5 with 4 steps: 5 + 4 = 9, which is position 1 on eight tiles, so 105,
    // 101, with 10 gold for the start and then 2.
    int from, steps;
    List<int> tiles, golds;
    int cycles;
  };
  const List<Case> cases = {
      {0, 2, {100, 102}, {3}, 0},       // a plain tile pays its reward
      {0, 3, {100, 103, 105}, {3}, 0},  // a push on: the tile it lands on pays
      {4, 2, {104, 106, 105}, {3}, 0},  // a push back
      {5, 4, {105, 101}, {10, 2}, 1},   // past the start: a cycle, then the tile
      {6, 2, {106, 100}, {10}, 1},      // exactly on the start: one cycle, paid once
      {7, 6, {107, 105}, {10, 3}, 1},   // two pushes never happen without a second push tile
  };
  for (const Case& c : cases) {
    const BoardRoll roll = MoveOnBoard(Ring(), c.from, c.steps);
    EXPECT_EQ(roll.tileHistory, c.tiles) << c.from << "+" << c.steps;
    EXPECT_EQ(Golds(roll), c.golds) << c.from << "+" << c.steps;
    EXPECT_EQ(roll.cyclesDone, c.cycles) << c.from << "+" << c.steps;
  }
  EXPECT_EQ(DiceSteps(2, 3), 5);
  // (4 + 4) * 2 = 16.
  EXPECT_EQ(DiceSteps(4, 4), 16) << "a double counts twice";
}

TEST(BoardDiceTest, APushBackOverTheStartPaysNothing) {
  List<Ref<MasterZuduZoredeTile>> tiles = Ring();
  tiles[1]->Type = "Backward";
  tiles[1]->Value = 3;
  tiles[1]->Reward = nullptr;
  // 7 + 2 = 9 lands on position 1, past the start. Its push of 3 goes back over the start to 6,
  // whose own push of 1 ends on 5, so one push can lead into another. The start's 10 gold is paid
  // once, then tile 5 pays 3.
  const BoardRoll roll = MoveOnBoard(tiles, 7, 2);
  EXPECT_EQ(roll.tileHistory, (List<int>{107, 101, 106, 105}));
  EXPECT_EQ(roll.cyclesDone, 1) << "the forward pass over the start counts, the push back does not undo it";
  EXPECT_EQ(Golds(roll), (List<int>{10, 3}));
}

class BoardDiceServiceTest : public ServiceTest {
 protected:
  // The fixture's base is already built here, so the tables are written first and Restart comes
  // last, for the service to run on them.
  BoardDiceServiceTest() {
    content.Write("master/MasterZuduZorede.json", R"([{'Enabled': true, 'BeginDate': '2030-05-01T00:00:00Z',
        'EndDate': '2030-05-10T00:00:00Z', 'RealEndDate': '2030-05-12T00:00:00Z', 'TokenPerStamina': 5,
        'DailyTokenLimit': 3, 'TileType': 0, 'CycleRewardsInfo': [
          {'CycleCnt': 1, 'Rewards': [{'RewardType': 'Cash', 'RewardValue': 9}]}]}])");
    List<Value> tiles;
    // Four tiles without pushes, each paying 1 gold, so a roll earns something wherever it stops.
    for (int idx = 0; idx < 4; ++idx) {
      tiles.Add(Dict{{"Enabled", true},
                     {"Idx", idx},
                     {"Type", idx == 0 ? "Start" : ""},
                     {"Reward", Dict{{"RewardType", "Gold"}, {"RewardValue", 1}}}});
    }
    content.Write("master/MasterZuduZoredeTile.json", ToJson(tiles));
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // Goes in before the last closing brace; the leading comma joins it to the values already
    // there.
    values.insert(values.rfind('}'), R"(, "ZuduZoredeMultiRollCount": 2)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  Ref<ZuduZoredeEventInfo> Board() { return BootedUser()->CurZuduZoredeEvent; }
};

TEST_F(BoardDiceServiceTest, StaminaEarnsTokensUpToTheDaysLimitAndTheServerRollsThem) {
  ASSERT_EQ(Board()->MasterID, 0);
  EXPECT_EQ(Press("a", "ZuduZoredeRollDice", {{"IsMulti", false}}).error, "SHORTAGE_ZuduZoredeToken");
  RunAsFunction([](CloudCall& call) {
    // Enough for both charges below, 12 and then 20.
    call.user()->Stamina = 50;
    // In a guild, whose standing follows the player's cycles.
    GuildStore guilds(call);
    const Ref<GuildInfo> guild = guilds.Create("Lanterns", 100'010'001);
    guilds.AddMember(*guild, call.user()->objectId, false, "Master");
    Charge(call, "Stamina", 12);
  });
  EXPECT_EQ(Board()->Token, 2) << "two tokens for twelve stamina at five a token";
  RunAsFunction([](CloudCall& call) { Charge(call, "Stamina", 20); });
  EXPECT_EQ(Board()->Token, 3) << "the day's limit";

  EXPECT_EQ(Call("ZuduZoredeRollDice", {{"IsMulti", false}, {"DiceResult", List<int>{6, 6}}}).error,
            "INVALID_PARAMETER")
      << "a roll that names its result";
  // Three tokens less two rolls leaves the one checked below, which also shows that the refused
  // roll before it took none.
  const Answer rolled = Press("b", "ZuduZoredeRollDice", {{"IsMulti", true}});
  ASSERT_EQ(rolled.status, 200) << rolled.error;
  const List<Value> histories = rolled.result["RollResult"].AsList();
  ASSERT_EQ(histories.Count(), 2);
  for (const Value& history : histories) {
    const List<Value> dice = history["DiceResult"].AsList();
    ASSERT_EQ(dice.Count(), 2);
    for (const Value& die : dice) EXPECT_TRUE(die.To<int>() >= 1 && die.To<int>() <= 6);
  }
  const Ref<ZuduZoredeEventInfo> board = Board();
  EXPECT_EQ(board->RemainToken(), 1);
  EXPECT_EQ(board->DiceHistory.Count(), 2);
  for (const Ref<DiceHistoryInfo>& history : board->DiceHistory) {
    EXPECT_FALSE(history->GetRewards().Empty()) << "every tile pays, and the game reads what it paid";
  }
  // The same first argument as the roll above marks this as the same press, so the earlier roll
  // stands and no token goes.
  EXPECT_EQ(Press("b", "ZuduZoredeRollDice", {{"IsMulti", true}}).status, 200) << "a repeat after a lost answer";
  EXPECT_EQ(Board()->RemainToken(), 1) << "rolls nothing again";
  // Two rolls of at least two steps each on four tiles go round at least once.
  EXPECT_GE(board->CycleCnt, 1);
  EXPECT_EQ(rolled.result["NewRankData"]["CycleCnt"].To<int>(), 1);

  const int cash = BootedUser()->Cash;
  // The table lists a reward for cycle count 1 only, so 2 is refused however far the dice went.
  EXPECT_EQ(Call("ReqZuduZoredeCycleReward", {{"CycleCnt", 2}}).error, "INVALID_PARAMETER");
  const Answer claimed = Press("claim", "ReqZuduZoredeCycleReward", {{"CycleCnt", 1}});
  ASSERT_EQ(claimed.status, 200) << claimed.error;
  EXPECT_EQ(BootedUser()->Cash, cash + 9);
  const Answer again = Press("claim", "ReqZuduZoredeCycleReward", {{"CycleCnt", 1}});
  ASSERT_EQ(again.status, 200) << "a claim sent again after a lost answer: " << again.error;
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(claimed.result["Rewards"])) << "is answered as it was";
  EXPECT_EQ(Call("ReqZuduZoredeCycleReward", {{"CycleCnt", 1}}).error, "ALREADY_REWARDED") << "a new claim";
  EXPECT_EQ(BootedUser()->Cash, cash + 9) << "and pays nothing more";

  const Answer ranks = Call("GetZuduZoredeRankInfo");
  ASSERT_EQ(ranks.status, 200);
  EXPECT_EQ(ranks.result["UserRankInfo"]["MyRank"].To<int>(), 1);
  EXPECT_EQ(ranks.result["FriendsRank"].AsList().Count(), 1);
  const Value guilds = ranks.result["GuildRankInfo"];
  EXPECT_EQ(guilds["MyRank"].To<int>(), 1);
  ASSERT_EQ(guilds["TopRankUserInfos"].AsList().Count(), 1);
  EXPECT_EQ(guilds["TopRankUserInfos"][0]["Nickname"], "Lanterns");
  EXPECT_EQ(guilds["TopRankUserInfos"][0]["Score"].To<int>(), board->CycleCnt) << "the cycles of its one player";
  // The top lists are as long as the tables' top-ranker count, the length the game's own merge reads too.
  MasterTable::Const()->TrialTowerTopRankerCount = 0;
  const Answer none = Call("GetZuduZoredeRankInfo");
  EXPECT_TRUE(none.result["UserRankInfo"]["TopRankUserInfos"].AsList().Empty());
  EXPECT_TRUE(none.result["GuildRankInfo"]["TopRankUserInfos"].AsList().Empty());
  // The player's own rank does not depend on the length of the list.
  EXPECT_EQ(none.result["UserRankInfo"]["MyRank"].To<int>(), 1);
  // The count was changed in the shared tables, so it is set again for what follows.
  MasterTable::Const()->TrialTowerTopRankerCount = 100;

  // Past the board's real end nothing is rolled or claimed, and what was earned stays.
  RunAsFunction([](CloudCall& call) { call.user()->CurZuduZoredeEvent->Token += 2; });
  // One second after RealEndDate, which is later than EndDate. The player holds tokens, so the
  // refusal comes from the date and not from a shortage.
  now = DateTime(2030, 5, 12, 0, 0, 1);
  EXPECT_EQ(Press("c", "ZuduZoredeRollDice", {{"IsMulti", false}}).error, "Already_End_Event");
  EXPECT_EQ(Call("ReqZuduZoredeCycleReward", {{"CycleCnt", 1}}).error, "Already_End_Event");
  EXPECT_EQ(BootedUser()->CurZuduZoredeEvent->CycleCnt, board->CycleCnt);
  EXPECT_EQ(BootedUser()->Cash, cash + 9);
}

}  // namespace
