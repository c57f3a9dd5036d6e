/*
 * Plays mine battles in a local engine and checks how the server prices entries, pays broken
 * layers, sells continues and handles skips. Start builds the engine from the server's seed,
 * AttackUntilDown plays until the player falls and the continue box opens, and then a test either
 * quits or resurrects through that box. EndParams reports the resulting battle. The player's gems,
 * gold, stamina and MineRecord are read back from the server to see what was really paid.
 */
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "server/service_fixture.h"

namespace {

// A mine open on Mondays (the fixture's day) whose stone breaks at the first blow and grows back twice, beside a
// monster that kills the player at its second turn. Its layers pay 5, 10 and 15 fire gems; entries cost 6, 8, 10.
class MineTest : public ServiceTest {
 protected:
  MineTest() {
    // Tables refer to each other by row position counted from 0. Skill 1 is the Regen row, and it
    // belongs to monster 2, the mine's stone.
    content.Write("master/MasterMonsterSkill.json",
                  "[{'Type': 'None', 'Condition': 'None'}, {'Type': 'Regen', 'Condition': 'BeforeDie'}]");
    content.Write("master/MasterMonster.json", R"([{'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1},
        {'Element': 'Fire', 'Img': 'Mine_test', 'HPPerLevel': 150, 'APPerLevel': 1, 'Turn': 9, 'Skill': [1]},
        {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 2}])");
    // Mine 0 opens on day 1 and mine 1 on day 2, so on any one day at most one of them can be
    // entered.
    content.Write("master/MasterMine.json", R"([{'Enabled': true, 'MonsterID': 2, 'DayOfWeekList': [1],
        'StaminaList': [6, 8, 10], 'GasFilter': 50},
        {'Enabled': true, 'MonsterID': 2, 'DayOfWeekList': [2], 'StaminaList': [1]}])");
    // RegenCount selects the layer: the first stone pays 5 gems, its first regrowth 10 and its
    // second 15. Minimum and maximum are equal, which leaves no chance in the sums that the tests
    // check.
    content.Write("master/MasterMineStage.json", R"({'Defaults': {'MasterMineID': 0, 'MonsterList': [3],
        'RewardType': 'FireGem', 'MonsterHealthDelta': 1, 'MonsterAttackDelta': 1}, 'Rows': [
        {'RegenCount': 0, 'RewardMin': 5, 'RewardMax': 5}, {'RegenCount': 1, 'RewardMin': 10, 'RewardMax': 10},
        {'RegenCount': 2, 'RewardMin': 15, 'RewardMax': 15}, {'MasterMineID': 1, 'RegenCount': 0}]})");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // The new values go in just before the closing brace, so the fixture's own constants stay. The
    // text begins with a comma because it follows an existing entry.
    values.insert(values.rfind('}'), R"(, "MineGoldPerDrop": 20, "MineSkipRecord": 2, "MineResurrectionGold": 300,
        "MaxSkipCountOnce": 10, "FreeSkipCount": 0)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  // Only an accepted start replaces game; after a refusal the engine of the previous battle, if
  // any, is still held.
  Answer Start(int mine = 0) {
    const Answer answer =
        Call("MineStart",
             {{"MineID", mine}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
    if (answer.status == 200) {
      game = New<GameMaster>(
          GameMaster::GenerateBattleStatusOfOwnSeed(Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap())));
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  void AttackUntilDown() {
    // The limit of ten blows makes a player who never falls fail the check below instead of
    // looping for ever.
    for (int blow = 0; blow < 10 && game->IsUserAlive(); ++blow) game->Action(New<UserAction>("Attack"));
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's next
    // lines would still run.
    ASSERT_FALSE(game->IsUserAlive());
    ASSERT_TRUE(game->battleStatus->currentPopupBox.As<IGPB_MineContinuePopup>()) << "the continue box waits";
  }

  // Answers the continue box by giving up. The box's ID must go with the action, so this may be
  // called only while a box is open, as it is after AttackUntilDown.
  void Quit() {
    const auto quit = New<UserAction>("Quit");
    quit->Param2 = game->battleStatus->currentPopupBox->ID;
    game->Action(quit);
    ASSERT_TRUE(game->battleStatus->IsOver);
  }

  // The stage is taken from the battle itself, so a report can be false only in its win flag.
  Dict EndParams(bool win = false) const {
    return BattleEndParams(*game->battleStatus, win, game->battleStatus->DungeonInfo->currentStage);
  }

  Ref<GameMaster> game;
};

TEST_F(MineTest, AGivenUpBattlePaysWhatWasTakenOnceAndKeepsTheBestRecord) {
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 50 - 6);
  AttackUntilDown();
  const int taken = game->battleStatus->takenItems.Count();
  ASSERT_GE(taken, 1) << "the first layer broke before the fall";
  Quit();
  const Dict params = EndParams();
  const Answer first = SendEnd("MineEnd", params);
  ASSERT_EQ(first.status, 200) << first.error;
  EXPECT_EQ(first.result["TakenCount"].As<int>(), taken) << ToJson(first.result["Rewards"]);
  // One layer pays 5 gems and two pay 5 + 10 = 15.
  const int gems = taken == 1 ? 5 : 15;
  EXPECT_EQ(BootedUser()->GetCurrency("FireGem"), gems);
  // Each layer taken also drops 20 gold, so two layers bring 1000 to 1040.
  EXPECT_EQ(BootedUser()->Gold, 1000 + 20 * taken);
  EXPECT_EQ(BootedUser()->MineRecord, (List<int>{taken}));
  EXPECT_EQ(ToJson(SendEnd("MineEnd", params).result["Rewards"]), ToJson(first.result["Rewards"])) << "a lost answer";
  EXPECT_EQ(BootedUser()->GetCurrency("FireGem"), gems) << "paid once";

  // The second entry of the day costs more; a worse battle keeps the record.
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 50 - 6 - 8);
  // A discard before the blows gives this battle another course than the first one.
  game->Action(New<UserAction>("Discard", 0));
  AttackUntilDown();
  Quit();
  ASSERT_EQ(SendEnd("MineEnd", EndParams()).status, 200);
  EXPECT_EQ(BootedUser()->MineRecord, (List<int>{taken}));
}

TEST_F(MineTest, AContinueMustBePaidForAndAWinMustBeWon) {
  ASSERT_EQ(Start().status, 200);
  AttackUntilDown();
  const int box = game->battleStatus->currentPopupBox->ID;
  const auto rise = New<UserAction>(GameMaster::actionCodeResurrect, 100);
  rise->Param2 = box;
  // The local engine accepts the resurrection without payment, so the player lives here. It is the
  // server that has to notice that no continue was bought.
  game->Action(rise);
  ASSERT_TRUE(game->IsUserAlive());
  EXPECT_EQ(SendEnd("MineEnd", EndParams()).error, "INVALID_BATTLE_INFO") << "a continue that was never bought";

  ASSERT_EQ(Start().status, 200);
  AttackUntilDown();
  // With cash, ad and free all false, the continue is paid in gold, at the 300 set in the
  // constants.
  const Dict byGold{{"IsCash", false}, {"IsAd", false}, {"IsFree", false}, {"Mod", "Mine"}, {"ModID", 0}};
  Dict afterNone = byGold;
  // Both calls below say that no continue has been used yet. The second therefore asks for the
  // same continue again and must get the same HPRatio without another 300 gold.
  afterNone.Set("Continued", 0);
  const Answer paid = Call("BattleContinue", afterNone);
  ASSERT_EQ(paid.status, 200) << paid.error;
  EXPECT_EQ(BootedUser()->Gold, 1000 - 300);
  const Answer again = Call("BattleContinue", afterNone);
  ASSERT_EQ(again.status, 200) << again.error;
  EXPECT_EQ(again.result["HPRatio"], paid.result["HPRatio"]);
  EXPECT_EQ(BootedUser()->Gold, 1000 - 300) << "the repeat of a continue whose answer was lost is not paid again";
  // The paid resurrection uses the HPRatio that the server answered, not a number chosen here.
  const auto honest = New<UserAction>(GameMaster::actionCodeResurrect, paid.result["HPRatio"].As<int>());
  honest->Param2 = game->battleStatus->currentPopupBox->ID;
  game->Action(honest);
  ASSERT_TRUE(game->IsUserAlive());
  AttackUntilDown();
  Quit();
  // The continue was honestly paid this time, so the false win flag is what makes the report
  // wrong.
  EXPECT_EQ(SendEnd("MineEnd", EndParams(true)).error, "INVALID_BATTLE_INFO") << "a win that the replay does not show";
  EXPECT_EQ(BootedUser()->GetCurrency("FireGem"), 0);
}

TEST_F(MineTest, EntriesFollowTheWeekdaysAndTheDaysCountAndSkipsNeedTheRecord) {
  EXPECT_EQ(Start(1).error, "MINE_CLOSED_TODAY");
  EXPECT_EQ(Call("MineSkip", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 1}}).error,
            "NEED_MINE_RECORD");
  RunAsFunction([](CloudCall& call) {
    // A record of two layers for mine 0, as if an earlier battle had broken them; skips pay by
    // this record.
    call.user()->MineRecord = {2};
    call.user()->SkipTicket = 5;
    call.user()->Stamina = 50;
  });
  const Dict skipParams{{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 2}};
  const Answer skip = Press("skip", "MineSkip", skipParams);
  ASSERT_EQ(skip.status, 200) << skip.error;
  const Answer repeated = Press("skip", "MineSkip", skipParams);
  EXPECT_EQ(ToJson(repeated.result["Rewards"]), ToJson(skip.result["Rewards"])) << "a lost answer, repeated unpaid";
  const Ref<UserInfo> user = BootedUser();
  // Two skips are priced as the day's first two entries, 6 + 8, and use one ticket each, leaving 3
  // of 5.
  EXPECT_EQ(user->Stamina, 50 - 6 - 8);
  EXPECT_EQ(user->SkipTicket, 3);
  EXPECT_EQ(user->GetCurrency("FireGem"), 2 * (5 + 10)) << "two entries of the record's two layers";
  // Two entries of two layers make four drops of 20 gold, so 1080 in all.
  EXPECT_EQ(user->Gold, 1000 + 20 * 4);
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 50 - 6 - 8 - 10) << "skips count as entries";

  // The battle just started was never ended, so the play status is cleared before another start.
  Call("ClearPlayStatus");
  // Seven days later it is Monday again, so mine 0 is open and only the day's count of entries has
  // begun anew.
  now = now.AddDays(7);
  RunAsFunction([](CloudCall& call) { call.user()->Stamina = 50; });
  ASSERT_EQ(Start().status, 200);
  EXPECT_EQ(BootedUser()->Stamina, 50 - 6) << "a new day starts at the first price";
  Call("ClearPlayStatus");
  // On Tuesday the two mines change places: mine 0 is closed and mine 1 takes entries.
  now = now.AddDays(1);
  EXPECT_EQ(Start(0).error, "MINE_CLOSED_TODAY");
  ASSERT_EQ(Start(1).status, 200);
}

}  // namespace
