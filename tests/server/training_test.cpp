#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "server/service_fixture.h"

namespace {

constexpr int kEasy = 0;    // open from the start; its monster dies of one hit
constexpr int kDeadly = 1;  // behind the chapter's first dungeon; its monster kills with one

// Two lessons of the first chapter, each paying gold and cash for its first clear.
class TrainingTest : public ServiceTest {
 protected:
  TrainingTest() {
    content.Write("master/MasterTrainingDungeon.json", R"({'Defaults': {'Enabled': true, 'OutpostID': 0,
        'Cards': [0, 1, 2, 3, 4, 5, 6, 7, 8], 'CardLevel': 1, 'RandomSeed': -1, 'ComfortRatio': 1, 'MaxHP': -1,
        'CurHP': -1, 'MaxSwapChance': 3, 'CurSwapChance': 3, 'HandCount': 3,
        'MasteryLevel': [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 'Goals': ['GOAL'],
        'FirstClearRewards': [{'RewardType': 'Gold', 'RewardValue': 500}, {'RewardType': 'Cash', 'RewardValue': 20}]},
        'Rows': [{'DungeonOrder': 0, 'Stages': [{'Monsters': [{'ID': 0}]}]},
                 {'DungeonOrder': 1, 'Stages': [{'Monsters': [{'ID': 1}]}]}]})");
    Restart();
  }

  Answer Start(int lesson) {
    const Answer answer =
        Call("TrainingDungeonStart", {{"DungeonID", lesson}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}});
    if (answer.status == 200) {
      const auto seed = Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap());
      game = New<GameMaster>(GameMaster::GenerateTrainingDungeonBattleStatus(seed));
      Play("GameStart");
    }
    return answer;
  }

  void Play(const char* verb, int param = 0) { game->Action(New<UserAction>(verb, param)); }

  Dict EndParams(bool win, int lesson) const {
    Dict params = BattleEndParams(*game->battleStatus, win, win ? 1 : 0);
    params.Set("DungeonID", lesson);
    return params;
  }

  Answer End(const Dict& params) { return SendEnd("TrainingDungeonEnd", params); }

  List<int> Paid() {
    const Ref<UserInfo> user = BootedUser();
    return {user->Gold, user->Cash, user->GetModClearRecord("TrainingDungeon", kEasy)};
  }

  Ref<GameMaster> game;
};

TEST_F(TrainingTest, TheFirstClearPaysOnceThoughItsAnswersAreLost) {
  NextCallIsPress("start");
  const Value seed = Start(kEasy).result["BattleSeed"];
  EXPECT_EQ(seed["Mod"], "TrainingDungeon");
  NextCallIsPress("start");
  EXPECT_EQ(ToJson(Start(kEasy).result["BattleSeed"]), ToJson(seed)) << "a lost answer gets the same battle";
  EXPECT_EQ(BootedUser()->Stamina, 50) << "a lesson costs nothing";

  Play("Attack");
  ASSERT_TRUE(game->battleStatus->Clear);
  const Dict params = EndParams(true, kEasy);
  const Answer first = End(params);
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_TRUE(first.result["FirstClear"].As<bool>());
  EXPECT_EQ(first.result["Rewards"].AsList().Count(), 2);
  const List<int> paid{1500, 23, game->battleStatus->turn};
  EXPECT_EQ(Paid(), paid);

  const Answer again = End(params);
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(first.result["Rewards"])) << "the lost answer, repeated";
  EXPECT_EQ(Paid(), paid);
  Dict other = params;
  other.Set("PlayTime", 9.0);
  EXPECT_EQ(End(other).error, "INVALID_BATTLE_INFO") << "a second claim of a closed battle";

  // Won again, whatever is claimed: the lesson has paid already.
  Start(kEasy);
  Play("Attack");
  const Answer replayed = End(EndParams(true, kEasy));
  ASSERT_EQ(replayed.status, 200) << replayed.error;
  EXPECT_FALSE(replayed.result["FirstClear"].As<bool>());
  EXPECT_FALSE(replayed.result.Contains("Rewards")) << "nothing to show";
  EXPECT_EQ(Paid(), paid);
  EXPECT_EQ(BootedUser()->LastBattleSeed, "");
}

TEST_F(TrainingTest, ForgedWinsChangedLogsAndLossesPayNothing) {
  EXPECT_EQ(End(Dict{{"DungeonID", kEasy}, {"Win", true}, {"UserActions", "[]"}}).error, "INVALID_BATTLE_INFO")
      << "an end without a start";
  ASSERT_EQ(Start(kEasy).status, 200);
  Play("Attack");
  const Dict honest = EndParams(true, kEasy);
  const auto [cut, decree] = ForgedEnds(honest, game->battleStatus->userActions, 1);
  for (const Dict* forged : {&cut, &decree}) EXPECT_EQ(End(*forged).error, "INVALID_BATTLE_INFO");
  EXPECT_EQ(Paid(), (List<int>{1000, 3, -1}));
  EXPECT_NE(BootedUser()->LastBattleSeed, "") << "still open, for an honest end";

  // The lesson behind the chapter's first dungeon opens with its clear.
  EXPECT_EQ(Start(kDeadly).error, "DUNGEON_LOCKED");
  RunAsFunction([](CloudCall& call) { call.user()->ModClearRecord->GetRecord("Outpost")->Add(4); });
  ASSERT_EQ(Start(kDeadly).status, 200);
  Play("Attack");
  ASSERT_FALSE(game->IsUserAlive());
  EXPECT_EQ(End(EndParams(true, kDeadly)).error, "INVALID_BATTLE_INFO") << "a loss that claims a win";
  Play("ActBattleEnd");
  const Answer lost = End(EndParams(false, kDeadly));
  ASSERT_EQ(lost.status, 200) << lost.error;
  EXPECT_FALSE(lost.result.Contains("Rewards"));
  EXPECT_EQ(BootedUser()->GetModClearRecord("TrainingDungeon", kDeadly), -1);
  EXPECT_EQ(BootedUser()->LastBattleSeed, "");
}

}  // namespace
