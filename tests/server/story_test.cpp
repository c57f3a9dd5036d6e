/*
 * Plays the story book's calls as a game client would and checks what each answer pays. The
 * fixture writes its own stages and shop and restarts on them; Start then asks for a battle and
 * rebuilds it locally from the seed in the answer. A test plays that local battle, EndParams turns
 * its state into a claim, and End sends the claim. The tests then read the player through
 * BootedUser, mostly to see that lost answers, repeats and altered claims move no more gold or
 * cash than one honest call.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "core/bit_set.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "server/service_fixture.h"

namespace {

constexpr int kEasy = 0;    // the book's first stage; its monster dies of one hit
constexpr int kDeadly = 1;  // the second, whose monster kills with one
constexpr int kTrick = 42;  // the trick lesson's reward, which has no battle

// A book of two stages whose shop sells the spare card 27; owning it earns the collection reward. The second book
// holds the other stages, up to the trick lesson's.
class StoryTest : public ServiceTest {
 protected:
  StoryTest() {
    content.Write("master/MasterStoryDungeon.json", R"([{'Enabled': true, 'PurchaseLimit': 1,
        'AllCollectRewards': [{'RewardType': 'Cash', 'RewardValue': 50}]}, {'Enabled': true, 'PurchaseLimit': 3}])");
    // Stages 0 and 1 go into book 0, stages 2 to 42 into book 1. A first clear pays 100 plus the
    // stage's number, so the sum tells which stage paid: 100 for kEasy, 142 for kTrick.
    List<Dict> stages;
    for (int id = 0; id <= kTrick; ++id) {
      stages.Add({{"Enabled", true},
                  {"DungeonID", id < 2 ? 0 : 1},
                  {"PresetDeck", List<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}},
                  {"CardLevel", 1},
                  {"HandCount", 3},
                  {"MaxSwapChance", 3},
                  {"StartSwapChance", 3},
                  {"MasteryLevel", List<int>::Filled(12, 0)},
                  {"Monsters", List<Value>{Value(List<Value>{Dict{{"ID", id == kDeadly ? 1 : 0}}})}},
                  {"FirstClearRewards", List<Value>{Dict{{"RewardType", "Gold"}, {"RewardValue", 100 + id}}}}});
    }
    content.Write("master/MasterStoryDungeonDungeon.json", ToJson(stages));
    content.Write("master/MasterStoryDungeonShop.json", R"([{'Enabled': true, 'DungeonID': 0, 'ProductType': 'Card',
        'ProductValue': 27, 'CurrencyType': 'Gold', 'CurrencyAmount': 600},
        {'ID': 1, 'Enabled': true, 'DungeonID': 1, 'ProductType': 'Gold', 'ProductValue': 40, 'CurrencyType': 'None'},
        {'ID': 2, 'Enabled': true, 'DungeonID': 1, 'ProductType': 'Gold', 'ProductValue': 50, 'CurrencyType': 'None'},
        {'ID': 3, 'Enabled': true, 'DungeonID': 1, 'ProductType': 'Stamina', 'ProductValue': 5, 'CurrencyType': 'Gold',
         'CurrencyAmount': 10}])");
    // The rows above have to be written before this restart, which brings the service up on them.
    Restart();
  }

  // Asks the service for a battle and, when it agrees, plays the same one here from the answered
  // seed. A refused start leaves `game` as it was, so a test that goes on to play must have had a
  // 200.
  Answer Start(int stage) {
    const Answer answer =
        Call("StoryDungeonStart", {{"StoryDungeonID", stage}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}});
    if (answer.status == 200) {
      const auto seed = Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap());
      game = New<GameMaster>(GameMaster::GenerateStoryDungeonBattleStatus(seed));
      // The battle has to be started before a test can play its Attack.
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  // Needs a battle from an earlier Start. `win` is only what the claim says and is not compared
  // with the battle, which lets a test claim a win for a battle it lost.
  Dict EndParams(bool win, int stage) const {
    Dict params = BattleEndParams(*game->battleStatus, win, win ? 1 : 0);
    params.Set("StoryDungeonID", stage);
    return params;
  }

  Answer End(const Dict& params) { return SendEnd("StoryDungeonEnd", params); }

  // The battle of the latest successful Start; the next one replaces it.
  Ref<GameMaster> game;
};

TEST_F(StoryTest, TheFirstClearPaysOnceThoughItsAnswersAreLostAndOpensTheNextStage) {
  EXPECT_EQ(Start(kDeadly).error, "DUNGEON_LOCKED") << "the book is read in order";
  NextCallIsPress("start");
  const Value seed = Start(kEasy).result["BattleSeed"];
  // The same press name as before marks this start as the first one sent again, so the seed must
  // not change. `game` is rebuilt from it, and the attack below is played on that second copy.
  NextCallIsPress("start");
  EXPECT_EQ(ToJson(Start(kEasy).result["BattleSeed"]), ToJson(seed)) << "a lost answer gets the same battle";
  game->Action(New<UserAction>("Attack"));
  ASSERT_TRUE(game->battleStatus->Clear);
  const Dict params = EndParams(true, kEasy);
  const Answer first = End(params);
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_EQ(first.result["Rewards"].AsList().Count(), 1);
  // 1000 gold at the start and 100 + 0 for stage 0.
  EXPECT_EQ(BootedUser()->Gold, 1100);
  EXPECT_EQ(ToJson(End(params).result["Rewards"]), ToJson(first.result["Rewards"])) << "the lost answer, repeated";
  Dict other = params;
  // One changed value is enough to make this a different claim and no longer a repeat of the
  // answered one.
  other.Set("PlayTime", 9.0);
  EXPECT_EQ(End(other).error, "INVALID_BATTLE_INFO") << "a second claim of a closed battle";
  EXPECT_EQ(BootedUser()->Gold, 1100);

  // Won again: nothing more. The next stage is open now.
  Start(kEasy);
  game->Action(New<UserAction>("Attack"));
  const Answer again = End(EndParams(true, kEasy));
  ASSERT_EQ(again.status, 200) << again.error;
  // A repeated win is accepted, but its answer has no Rewards entry at all, not an empty list.
  EXPECT_FALSE(again.result.AsMap().Contains("Rewards"));
  EXPECT_EQ(BootedUser()->Gold, 1100);
  EXPECT_EQ(Start(kDeadly).status, 200);
}

TEST_F(StoryTest, ForgedWinsChangedLogsOtherStagesAndLossesPayNothing) {
  ASSERT_EQ(Start(kEasy).status, 200);
  game->Action(New<UserAction>("Attack"));
  const Dict honest = EndParams(true, kEasy);
  // Both forgeries are made from the honest claim and the actions really played; the third below
  // changes only the stage.
  auto [cut, decree] = ForgedEnds(honest, game->battleStatus->userActions, 1);
  Dict otherStage = honest;
  otherStage.Set("StoryDungeonID", kDeadly);
  for (const Dict* forged : {&cut, &decree, &otherStage}) EXPECT_EQ(End(*forged).error, "INVALID_BATTLE_INFO");
  EXPECT_EQ(BootedUser()->Gold, 1000);
  // The refusals must leave the battle open, or this honest claim would fail too. Its win also
  // opens kDeadly for the next start.
  EXPECT_EQ(End(honest).status, 200);

  ASSERT_EQ(Start(kDeadly).status, 200);
  game->Action(New<UserAction>("Attack"));
  ASSERT_FALSE(game->IsUserAlive());
  EXPECT_EQ(End(EndParams(true, kDeadly)).error, "INVALID_BATTLE_INFO") << "a loss that claims a win";
  // The loss is claimed only after this action, while the wins in these tests are claimed straight
  // after the attack.
  game->Action(New<UserAction>("ActBattleEnd"));
  EXPECT_EQ(End(EndParams(false, kDeadly)).status, 200);
  // All of it is from the first stage: 1000 + 100. The loss is accepted and adds nothing.
  EXPECT_EQ(BootedUser()->Gold, 1100);
  EXPECT_EQ(BootedUser()->LastBattleSeed, "");
}

TEST_F(StoryTest, TheTrickLessonsRewardIsPaidOnce) {
  // The lesson is claimed without a Start, and its claim carries nothing but the stage.
  const Answer paid = Press("lesson", "StoryDungeonEnd", {{"StoryDungeonID", kTrick}});
  ASSERT_EQ(paid.status, 200) << paid.error;
  EXPECT_EQ(BootedUser()->Gold, 1000 + 100 + kTrick);
  EXPECT_EQ(ToJson(Press("lesson", "StoryDungeonEnd", {{"StoryDungeonID", kTrick}}).result["Rewards"]),
            ToJson(paid.result["Rewards"]))
      << "a lost answer, repeated";
  EXPECT_EQ(BootedUser()->Gold, 1000 + 100 + kTrick);
  // Another end in between: the reward is not paid a second time.
  Start(kEasy);
  game->Action(New<UserAction>("Attack"));
  // This end takes the place of the lesson's as the latest one, so the claim below can't pass for
  // a repeat of the last answer. The total becomes 1142 + 100 = 1242.
  ASSERT_EQ(End(EndParams(true, kEasy)).status, 200);
  EXPECT_EQ(End({{"StoryDungeonID", kTrick}}).error, "ALREADY_FINISHED");
  EXPECT_EQ(BootedUser()->Gold, 1000 + 100 + kTrick + 100);
}

// The stage of the trick lesson can also be won in its book: the lesson's claim and the battle pay it once between
// them, in either order.
TEST_F(StoryTest, TheTrickStageWonInItsBookAndClaimedByTheLessonPaysOnce) {
  for (const bool battleFirst : {true, false}) {
    // A new player for each order, so both rounds count from 1000 gold and neither sees the
    // other's claim.
    SignUpPlayer(battleFirst ? "battler" : "lesson-taker");
    RunAsFunction([](CloudCall& call) {
      List<int> before;
      // Marks stages 2 to 41 as cleared, which opens kTrick in a book read in order. kTrick itself
      // is left out, so its first clear is still to come.
      for (int id = 2; id < kTrick; ++id) before.Add(id);
      call.user()->StoryDungeonHistory = Util::MakeBitArray(before);
    });
    const auto winTheStage = [&] {
      // EXPECT and not ASSERT, because a GoogleTest ASSERT can't be used in a function that
      // returns a value; the callers assert the status of the end.
      EXPECT_EQ(Start(kTrick).error, "");
      game->Action(New<UserAction>("Attack"));
      return End(EndParams(true, kTrick));
    };
    if (battleFirst) {
      const Answer won = winTheStage();
      ASSERT_EQ(won.status, 200) << won.error;
      EXPECT_EQ(won.result["Rewards"].AsList().Count(), 1);
      EXPECT_EQ(End({{"StoryDungeonID", kTrick}}).error, "ALREADY_FINISHED") << "the lesson's claim after the battle";
    } else {
      ASSERT_EQ(End({{"StoryDungeonID", kTrick}}).status, 200);
      const Answer won = winTheStage();
      ASSERT_EQ(won.status, 200) << won.error;
      EXPECT_FALSE(won.result.AsMap().Contains("Rewards")) << "the battle after the lesson's claim";
      EXPECT_TRUE(Util::BitArrayContains(BootedUser()->StoryDungeonHistory, kTrick)) << "yet the stage is cleared";
    }
    // One reward in either order: 1000 + 142 = 1142.
    EXPECT_EQ(BootedUser()->Gold, 1000 + 100 + kTrick) << (battleFirst ? "battle first" : "lesson first");
  }
}

TEST_F(StoryTest, TheShopSellsEachCardOnceAndTheCollectionPaysOnce) {
  EXPECT_EQ(Call("ReqAllCollectReward", {{"DungeonID", 0}}).error, "NOT_ALL_COLLECTED");
  // 500 gold is less than the card's price of 600; the 1000 set below leaves 400 after the
  // purchase.
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 500; });
  EXPECT_EQ(Call("BuyStoryShopItem", {{"ShopItemID", 0}}).error, "SHORTAGE_GOLD");
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 1000; });
  const Answer bought = Press("buy", "BuyStoryShopItem", {{"ShopItemID", 0}});
  ASSERT_EQ(bought.status, 200) << bought.error;
  EXPECT_EQ(BootedUser()->Gold, 400);
  EXPECT_TRUE(BootedUser()->allCards.Any([](const Ref<CardInfo>& card) { return card->MasterCardID == 27; }));
  // Asked again, as after a lost answer: the same answer, and nothing charged or paid again.
  const Answer again = Press("buy", "BuyStoryShopItem", {{"ShopItemID", 0}});
  // Compares the whole envelope, so a repeat may not differ from the first answer in any part of
  // it.
  EXPECT_EQ(ToJson(again.envelope), ToJson(bought.envelope));
  EXPECT_EQ(Call("BuyStoryShopItem", {{"ShopItemID", 0}}).error, "ALREADY_PURCHASED") << "a new press";
  EXPECT_EQ(BootedUser()->Gold, 400);
  EXPECT_EQ(BootedUser()->allCards.Count([](const Ref<CardInfo>& card) { return card->MasterCardID == 27; }), 1);

  ASSERT_EQ(Call("ReqAllCollectReward", {{"DungeonID", 0}}).status, 200);
  // The reward is 50, so the player had 3 cash before it.
  EXPECT_EQ(BootedUser()->Cash, 53);
  const Answer claimedAgain = Call("ReqAllCollectReward", {{"DungeonID", 0}});
  // This refusal comes as ErrNo inside the result, beside the player's data, where the earlier one
  // came as the answer's error.
  EXPECT_EQ(claimedAgain.result["ErrNo"], "ALREADY_TAKEN");
  EXPECT_EQ(claimedAgain.result["GameUser"]["Cash"], 53) << "the player as they stand, for the page it refreshes";
  EXPECT_EQ(claimedAgain.result["GameUser"]["StoryCollectRewardTakeHistory"],
            Value(BootedUser()->StoryCollectRewardTakeHistory));
  EXPECT_EQ(BootedUser()->Cash, 53);
}

// A free good of a book pays a player of two memberships the shop's multiple, as the row shows it; a paid one pays
// its plain amount to anyone.
TEST_F(StoryTest, AFreeGoodPaysTwoMembershipsItsMultiple) {
  MasterTable::Const()->ShopMultiplierByAd = 3;
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 1000; });
  ASSERT_EQ(Call("BuyStoryShopItem", {{"ShopItemID", 1}}).error, "");
  // Without memberships the free good pays its plain amount: 1000 + 40.
  EXPECT_EQ(BootedUser()->Gold, 1040);
  RunAsFunction([](CloudCall& call) {
    // Both memberships run into 2031, past the fixture's clock, so both count at the next
    // purchase.
    call.user()->DiamondMemberDate = DateTime(2031, 1, 1);
    call.user()->GoldMemberDate = DateTime(2031, 1, 1);
  });
  ASSERT_EQ(Call("BuyStoryShopItem", {{"ShopItemID", 2}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, 1040 + 3 * 50);
  // Read just before the purchase, so that the check below measures only what the purchase adds.
  const int stamina = BootedUser()->CurStamina();
  ASSERT_EQ(Call("BuyStoryShopItem", {{"ShopItemID", 3}}).error, "");
  EXPECT_EQ(BootedUser()->Gold, 1040 + 150 - 10);
  EXPECT_EQ(BootedUser()->CurStamina(), stamina + 5) << "a paid good is not multiplied";
  // Item 3 was bought after item 2, so the refusal can't rest on remembering the latest purchase
  // alone.
  EXPECT_EQ(Call("BuyStoryShopItem", {{"ShopItemID", 2}}).error, "ALREADY_PURCHASED") << "not the last purchase";
  EXPECT_EQ(BootedUser()->Gold, 1040 + 150 - 10);
}

}  // namespace
