/*
 * Plays short lab battles in a local engine and checks what the server charges, pays and publishes
 * for them. Start asks the server for a seed and builds the engine from it, the test feeds that
 * engine actions, and EndParams turns its state into the report that End sends. The engine is kept
 * in game, so a test must have a successful Start behind it before it acts or reports. Time moves
 * only when a test changes now, which is how the remodelling wait is passed.
 */
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "data/master/master_masters_lab.h"
#include "server/service_fixture.h"

namespace {

// Two lab levels of one stage each: the first's monster dies of one hit, the second's kills with one. A clear
// remodels the lab for 2 hours, whose whole cut costs 60 Cash.
class MastersLabTest : public ServiceTest {
 protected:
  MastersLabTest() {
    // The two rows take everything from Defaults and differ only in BigLevel, so both levels cost
    // 5 stamina and pay 200 gold.
    content.Write("master/MasterMastersLab.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'StageCnt': 1,
        'CardExp': 10, 'Gold': 200, 'Cooltime': 2, 'CooltimeInitPrice': 60, 'HealthDelta': 1, 'AttackDelta': 1,
        'FirstClearRewards': [{'RewardType': 'Cash', 'RewardValue': 7}]}, 'Rows': [{'BigLevel': 0}, {'BigLevel': 1}]})");
    // The MinLabLevel and MaxLabLevel pair ties each stage to one level: level 0 meets monster 0
    // and level 1 meets monster 1.
    content.Write("master/MasterMastersLabStage.json", R"([
        {'Enabled': true, 'IsLastStage': true, 'Monsters': [0], 'MinLabLevel': 0, 'MaxLabLevel': 0},
        {'Enabled': true, 'IsLastStage': true, 'Monsters': [1], 'MinLabLevel': 1, 'MaxLabLevel': 1}])");
    // With a single artifact in the table, the one taken at an offer is known beforehand to be 0.
    content.Write("master/MasterLabArtifact.json", "[{'Enabled': true, 'Type': 'Artifact', 'Tier': 0}]");
    Restart();
  }

  // Leaves the battle ready for its first blow. A refused start returns its error and leaves game
  // as it was, so the engine of an earlier battle may still be there.
  Answer Start() {
    const Answer answer =
        Call("MastersLabStart", {{"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
    if (answer.status == 200) {
      const auto seed = Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap());
      game = New<GMLab>(GameMaster::GenerateBattleStatus(seed));
      game->Action(New<UserAction>("GameStart"));
      // Each stage begins with an offer of artifacts: the first is taken.
      if (const auto box = game->battleStatus->currentPopupBox) game->Action(New<UserAction>("Select", 0, box->ID));
    }
    return answer;
  }

  // Reads the battle as it stands at the call, so actions played later are missing from a report
  // built earlier. The last argument is the stage count: 1 for a win, as a level has one stage,
  // and 0 for a loss.
  Dict EndParams(bool win) const { return BattleEndParams(*game->battleStatus, win, win ? 1 : 0); }

  Answer End(const Dict& params) { return SendEnd("MastersLabEnd", params); }

  Ref<GameMaster> game;
};

TEST_F(MastersLabTest, AWinPaysOnceThoughItsAnswersAreLostAndRemodelsTheLab) {
  NextCallIsPress("start");
  const Value seed = Start().result["BattleSeed"];
  EXPECT_EQ(BootedUser()->Stamina, 45);
  // The same press name marks this start as a repeat of the one above, which is why stamina stays
  // at 45 instead of falling to 40.
  NextCallIsPress("start");
  EXPECT_EQ(ToJson(Start().result["BattleSeed"]), ToJson(seed)) << "a lost answer gets the same battle, unpaid";
  EXPECT_EQ(BootedUser()->Stamina, 45);
  game->Action(New<UserAction>("Attack"));
  ASSERT_TRUE(game->battleStatus->Clear);
  const Dict params = EndParams(true);
  const Answer first = End(params);
  ASSERT_EQ(first.status, 200) << first.error;
  // The player begins with 1000 gold and 3 cash, so the level's 200 gold gives 1200 and the first
  // clear's 7 cash gives 10.
  EXPECT_EQ(BootedUser()->Gold, 1200);
  EXPECT_EQ(BootedUser()->Cash, 10);
  EXPECT_EQ(first.result["ExpUserCard"].AsList().Count(), 27);
  EXPECT_EQ(ToJson(End(params).result["Rewards"]), ToJson(first.result["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, 1200) << "the repeat pays nothing";
  EXPECT_EQ(BootedUser()->GetCurrentMastersLab()->ID, 1);

  // The next level waits for the remodelling, which Cash cuts short at its share of the price.
  EXPECT_EQ(Start().error, "LAB_IS_REMODELING");
  // After 90 of the 120 minutes, 30 are left, a quarter of the wait, so the cut costs 60 * 30 /
  // 120 = 15.
  now = now.AddMinutes(90);
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 100; });
  EXPECT_EQ(Call("InitMastersLabCooltime", {{"Type", "LabCoffee"}}).error, "SHORTAGE_LABCOFFEE");
  EXPECT_EQ(Call("InitMastersLabCooltime", {{"Type", "Cash"}}).status, 200);
  EXPECT_EQ(BootedUser()->Cash, 100 - 15);
  // The first cut ended the wait, so there is nothing left to buy and a second payment is refused.
  EXPECT_EQ(Call("InitMastersLabCooltime", {{"Type", "Cash"}}).error, "LAB_NOT_REMODELING");
  EXPECT_EQ(Start().status, 200);
}

// The clear is told once, with what anyone needs to watch it again: the server's seed, the inputs that its replay
// passed, and the artifacts held.
TEST_F(MastersLabTest, AClearIsToldOnceWithTheBattleToWatchAndALossIsNot) {
  const Value seed = Start().result["BattleSeed"];
  ASSERT_TRUE(seed.IsMap());
  game->Action(New<UserAction>("Attack"));
  ASSERT_TRUE(game->battleStatus->Clear);
  const Dict params = EndParams(true);
  ASSERT_EQ(End(params).status, 200);
  ASSERT_EQ(End(params).status, 200) << "an answer lost and asked again";
  const List<Dict> told = FeedPosts("MastersLabClear");
  ASSERT_EQ(told.Count(), 1);
  EXPECT_EQ(told[0]["author"], Value(playerId));
  EXPECT_FALSE(told[0]["global"].To<bool>());
  const Value record = told[0]["param"];
  EXPECT_EQ(record["Artifacts"].To<List<int>>(), List<int>{0}) << "the artifact taken at the stage's offer";

  for (const char* key : {"objectId", "seed", "ModID"}) EXPECT_EQ(record["Seed"][key], seed[key]) << key;
  // The new engine gets no GameStart or offer choice from the test, so the win has to come from
  // the recorded actions alone.
  auto replay = New<GMLab>(GameMaster::GenerateBattleStatus(Util::RecordFrom<BattleSeed>(record["Seed"])));
  for (const Value& action : record["Actions"].AsList()) replay->Action(Util::RecordFrom<UserAction>(action));
  EXPECT_TRUE(replay->battleStatus->Clear) << "the told inputs win again on the told seed";

  // Three hours outlast the two of remodelling that the clear began; an earlier start would be
  // refused.
  now = now.AddHours(3);
  ASSERT_EQ(Start().status, 200);
  game->Action(New<UserAction>("Attack"));
  // The blow loses the battle against the second level's monster, and this action closes it before
  // the loss is reported.
  game->Action(New<UserAction>("ActBattleEnd"));
  ASSERT_EQ(End(EndParams(false)).status, 200);
  EXPECT_EQ(FeedPosts("MastersLabClear").Count(), 1) << "a lost battle is no news";
}

TEST_F(MastersLabTest, ForgedWinsChangedLogsLossesAndShortStaminaPayNothing) {
  ASSERT_EQ(Start().status, 200);
  game->Action(New<UserAction>("Attack"));
  const Dict honest = EndParams(true);
  const auto [cut, decree] = ForgedEnds(honest, game->battleStatus->userActions, 2);
  // Both forgeries go in before the honest report, which must still be accepted afterwards: a
  // refused end neither pays nor uses up the battle.
  for (const Dict* forged : {&cut, &decree}) EXPECT_EQ(End(*forged).error, "INVALID_BATTLE_INFO");
  EXPECT_EQ(BootedUser()->Gold, 1000);
  ASSERT_EQ(End(honest).status, 200);

  now = now.AddHours(3);
  ASSERT_EQ(Start().status, 200);
  game->Action(New<UserAction>("Attack"));
  ASSERT_FALSE(game->IsUserAlive());
  // The player is already dead in the engine, yet the report says win. The refusal leaves the
  // battle open, so the true loss can still be sent below.
  EXPECT_EQ(End(EndParams(true)).error, "INVALID_BATTLE_INFO") << "a loss that claims a win";
  game->Action(New<UserAction>("ActBattleEnd"));
  EXPECT_EQ(End(EndParams(false)).status, 200);
  EXPECT_EQ(BootedUser()->GetCurrentMastersLab()->ID, 1) << "the level stays to be cleared";

  // An entry costs 5 stamina, so 2 is too little.
  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 2; });
  EXPECT_EQ(Start().error, "SHORTAGE_STAMINA");
}

}  // namespace
