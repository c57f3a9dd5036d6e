/*
 * Plays red dragon battles against the test server and checks what they cost, what they pay and
 * what they leave of the dragon. A start is sent to the server, and the seed it answers with is
 * turned into a local game that the test plays itself. The log of that game then goes back as the
 * battle's end. A successful start must therefore come before any blow or end, and each new start
 * replaces the game held before.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/record_copy.h"
#include "server/service_fixture.h"

namespace {

// A dragon of 2000 health at level 1, worth 1000 gold, that hits softly; the week's gold stops at 600.
class RedDragonTest : public ServiceTest {
 protected:
  RedDragonTest() {
    content.Write("master/MasterMonster.json",
                  R"([{'ID': 0, 'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'ID': 441, 'Element': 'Fire', 'HPPerLevel': 1000, 'APPerLevel': 1, 'Turn': 1}])");
    // HealthDelta multiplies the monster's health per level: 1000 * 2 gives the first dragon 2000.
    // The second row is the dragon that follows once the first is slain.
    content.Write("master/MasterRedDragon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'TotalGold': 1000,
        'AttackDelta': 1}, 'Rows': [{'HealthDelta': 2}, {'HealthDelta': 3}]})");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // The text goes in before the last brace and begins with a comma, so the shipped object must
    // already hold at least one value.
    values.insert(values.rfind('}'), R"(, "RedDragonWeekLimitGold": 600, "RedDragonBuff": [0.1])");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  Answer Start() {
    const Answer answer =
        Call("RedDragonStart", {{"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
    // A refused start answers without a battle, so the earlier game, if there is one, stays in
    // place.
    if (answer.status == 200) {
      game = New<GameMaster>(
          GameMaster::GenerateRedDragonBattleStatus(Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap())));
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  // Every end claims a win.
  Dict EndParams() const {
    Dict params = BattleEndParams(*game->battleStatus, true, 0);
    params.Set("CurrentStage", 0);
    return params;
  }

  Answer End(const Dict& params) { return SendEnd("RedDragonEnd", params); }

  // Null until a start succeeds; EndParams reads it without a check.
  Ref<GameMaster> game;
};

TEST_F(RedDragonTest, TheDragonKeepsItsWoundsAndPaysItsShareOfGoldOnceWithinTheWeek) {
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 45);
  for (int blow = 0; blow < 5; ++blow) game->Action(New<UserAction>("Attack"));
  const int64_t dealt = game->GetTotalDamage();
  ASSERT_GT(dealt, 0);
  const Dict params = EndParams();
  const Answer first = End(params);
  ASSERT_EQ(first.status, 200) << first.error;
  // Gold follows the share of health taken, rounded down, then capped: 501 damage pays 250, while
  // 1300 would pay 650 and is cut to 600.
  const int gold = std::min<int>(static_cast<int>(dealt * 1000 / 2000), 600);
  EXPECT_EQ(first.result["Damage"].As<int64_t>(), std::min<int64_t>(dealt, 2000));
  EXPECT_EQ(BootedUser()->Gold, 1000 + gold);
  EXPECT_EQ(first.result["Rewards"].AsList().Count(), gold > 0 ? 1 : 0);
  EXPECT_EQ(ToJson(End(params).result["Rewards"]), ToJson(first.result["Rewards"])) << "the lost answer, repeated";
  EXPECT_EQ(BootedUser()->Gold, 1000 + gold);
  const Ref<UserInfo> user = BootedUser();
  // How hard the blows land decides which half runs: a living dragon carries its remaining health
  // into the next battle, a slain one gives way to row 1, whose -1 means not yet wounded.
  if (dealt < 2000) {
    EXPECT_EQ(user->RedDragonHP, 2000 - dealt) << "the wounds stay";
    ASSERT_EQ(Start().status, 200);
    EXPECT_EQ(game->battleStatus->DungeonInfo->Stages[0]->Monsters[0]->CurrentHP, 2000 - dealt);
  } else {
    EXPECT_EQ(std::tuple(user->RedDragonID, user->RedDragonHP), std::tuple(1, int64_t{-1})) << "a new dragon";
  }
}

TEST_F(RedDragonTest, ForgedBlowsAndChangedLogsAreRefusedAndTheWeeksGoldStopsAtItsLimit) {
  ASSERT_EQ(Start().status, 200);
  game->Action(New<UserAction>("Attack"));
  Dict forged = EndParams();
  // The forged action goes into a copy, just after GameStart, so the game's own log can still end
  // this same battle below.
  auto log = game->battleStatus->userActions;
  log.Insert(1, New<UserAction>("CheatUseCard", 0));
  forged.Set("UserActions", ToJson(log));
  EXPECT_EQ(End(forged).error, "INVALID_BATTLE_INFO");
  EXPECT_EQ(BootedUser()->Gold, 1000);
  EXPECT_EQ(BootedUser()->RedDragonHP, -1);

  RunAsFunction([](CloudCall& call) { call.user()->TakenRedDragonWeekGold = 600; });
  const Answer unpaid = End(EndParams());
  ASSERT_EQ(unpaid.status, 200);
  EXPECT_EQ(BootedUser()->Gold, 1000) << "the week's gold is taken";
  EXPECT_FALSE(unpaid.result.Contains("Rewards")) << "no list of nothing";
  EXPECT_LT(BootedUser()->RedDragonHP, 2000) << "but the wounds count";
  // Seven days reach the next week from any weekday.
  now = now.AddDays(7);
  ASSERT_EQ(Start().status, 200);
  game->Action(New<UserAction>("Attack"));
  ASSERT_EQ(End(EndParams()).status, 200);
  EXPECT_GT(BootedUser()->Gold, 1000) << "a new week pays again";

  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 2; });
  EXPECT_EQ(Start().error, "SHORTAGE_STAMINA");
}

TEST_F(RedDragonTest, TheWeeksGoldIsShownAfreshFromMondayBeforeAnyBattle) {
  BootedUser();
  RunAsFunction([](CloudCall& call) { call.user()->TakenRedDragonWeekGold = 600; });
  EXPECT_EQ(BootedUser()->TakenRedDragonWeekGold, 600) << "taken this week";
  // The clock starts on a Monday, so six days later it is still the same week.
  now = now.AddDays(6);
  EXPECT_EQ(BootedUser()->TakenRedDragonWeekGold, 600) << "still Sunday";
  now = now.AddDays(1);
  EXPECT_EQ(BootedUser()->TakenRedDragonWeekGold, 0) << "Monday, no battle yet";
}

}  // namespace
