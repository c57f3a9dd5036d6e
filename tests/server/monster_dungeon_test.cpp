/*
 * Checks the order in which monster dungeon battles open, what a win pays, and who may skip. Start
 * gets a seed and plays GameStart in a local engine, and End reports that engine's battle on the
 * blocking road, where success and failure are read from ErrNo in the result. The single long test
 * builds on its own steps: the win on battle 0 opens battle 1 and earns the stars that the later
 * skip needs.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "data/master/master_card_combination.h"
#include "server/calls/battle_road.h"
#include "server/service_fixture.h"

namespace {

// Two battles of a monster dungeon that is always open, the first against a monster that dies of one hit, each worth
// two to four pieces of card 27 and a gem for three stars; a second monster dungeon whose window has passed.
class MonsterDungeonTest : public ServiceTest {
 protected:
  MonsterDungeonTest() {
    WriteMasteries();
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // Adds the skip limits before the closing brace of the fixture's constants and leaves the
    // others as they are.
    values.insert(values.rfind('}'), R"(, "MaxSkipCountOnce": 10, "FreeSkipCount": 0)");
    content.Write("master/ConstValue.json", values);
    // Row 0 is open until 2999 and row 1 closed in 2021. The dungeons below choose between them
    // through OverrideOC.
    content.Write("master/OpenCondition.json", R"([{'GameMod': 'Always', 'Enabled': true,
        'OpenTime': '2020-01-01T00:00:00Z', 'CloseTime': '2999-01-01T00:00:00Z', 'RepeatPeriodDay': -1},
        {'GameMod': 'Gone', 'Enabled': true, 'OpenTime': '2020-01-01T00:00:00Z',
        'CloseTime': '2021-01-01T00:00:00Z', 'RepeatPeriodDay': -1}])");
    // The first dungeon holds battles 0 and 1, the second only battle 2, and the rows of the next
    // table point back with the same numbers.
    content.Write("master/MasterMonsterDungeon.json", R"([{'Enabled': true, 'Dungeons': [0, 1], 'OverrideOC': 0},
        {'Enabled': true, 'Dungeons': [2], 'OverrideOC': 1}])");
    content.Write("master/MasterMonsterDungeonDungeon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5,
        'Gold': 800, 'CardExp': 10, 'TurnToStar': 5, 'HealthDelta': 1, 'AttackDelta': 1, 'RewardCardPiece': [27],
        'RewardPieceMin': 2, 'RewardPieceMax': 4, 'Stage': [[0]],
        'ThreeStarReward': {'RewardType': 'Cash', 'RewardValue': 1}},
        'Rows': [{'MonsterDungeonID': 0}, {'MonsterDungeonID': 0}, {'MonsterDungeonID': 1}]})");
    Restart();
  }

  // The number is the battle's row, not the dungeon's: battle 2 is the only one of the second
  // dungeon. A refused start leaves game unchanged.
  Answer Start(int battle) {
    const Answer answer = Call("MonsterDungeonStart", {{"DungeonID", battle},
                                                       {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                                       {"BattleSettingIndex", 0},
                                                       {"StaminaBooster", false}});
    if (answer.status == 200) {
      game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  // Builds the report afresh from the finished battle at each call. Calling it twice without an
  // action in between therefore sends the same battle again.
  Value End(bool win) {
    const Ref<BattleSnapShot> end = game->battleStatus;
    Dict params = BattleEndParams(*end, win, end->DungeonInfo->Stages.Count(), 2.5);
    params.Set("FreeMulligan", true);
    params.Set("Rejected", List<int>());
    params.Set("ByAd", false);
    return SendEnd("MonsterDungeonEnd", params, CallRoad::Blocking).result;
  }

  Ref<GameMaster> game;
};

TEST_F(MonsterDungeonTest, BattlesOpenInOrderAndAWinPaysItsPiecesAndStarsOnce) {
  EXPECT_EQ(Start(1).error, "DUNGEON_LOCKED") << "the second battle waits for the first";
  EXPECT_EQ(Start(2).error, "DUNGEON_CLOSED") << "a window that has passed";
  ASSERT_EQ(Start(0).status, 200);
  // One entry costs 5 of the 50 stamina, so 45 also shows that the two refused starts took
  // nothing.
  EXPECT_EQ(BootedUser()->Stamina, 45);
  game->Action(New<UserAction>("Attack"));
  ASSERT_TRUE(game->battleStatus->Clear);
  const Value reply = End(true);
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  const List<std::string> names =
      reply["Rewards"].AsList().Select([](const Value& entry) { return entry["Name"].AsText(); });
  // The order matters as well as the names, since the pieces are read from position 1 below.
  EXPECT_EQ(names, (List<std::string>{"BasicReward", "CardPieceReward", "ThreeStarReward"}));
  const int pieces = reply["Rewards"][1]["CardPiece"].As<int>();
  EXPECT_TRUE(pieces >= 2 && pieces <= 4) << pieces;
  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->GetModStarRecord("MonsterDungeon", 0), 3);
  // The clear record keeps the number of turns that the win took.
  EXPECT_EQ(user->GetModClearRecord("MonsterDungeon", 0), game->battleStatus->turn);
  // The player began with 3 cash, and the three stars add their 1.
  EXPECT_EQ(user->Cash, 3 + 1);
  EXPECT_EQ(ToJson(End(true)["Rewards"]), ToJson(reply["Rewards"])) << "a lost answer, repeated unpaid";
  EXPECT_EQ(BootedUser()->Cash, 4);
  ASSERT_EQ(Start(1).status, 200) << "now the second opens";
  // Battle 1 was started only to see that it opens. It is dropped unplayed, so it earns no stars
  // and cannot be skipped below.
  Call("ClearPlayStatus");

  // Held with three stars, the first battle is skipped twice: stamina and tickets for both, gold for both.
  RunAsFunction([](CloudCall& call) {
    call.user()->SkipTicket = 5;
    call.user()->Stamina = 50;
  });
  EXPECT_EQ(Call("MonsterDungeonSkipStart", {{"DungeonID", 1}, {"BattleSettingIndex", 0}, {"SkipCount", 1}}).error,
            "NEED_THREE_STARS");
  // Battle 2 is given three stars by hand, leaving the closed window as the reason for refusal.
  // The list is a reference into the player's record, and it is filled with zeros up to index 2
  // before that entry is set.
  RunAsFunction([](CloudCall& call) {
    List<int>& stars = *call.user()->ModStarRecord->GetRecord("MonsterDungeon");
    while (stars.Count() <= 2) stars.Add(0);
    stars[2] = 3;
  });
  EXPECT_EQ(Call("MonsterDungeonSkipStart", {{"DungeonID", 2}, {"BattleSettingIndex", 0}, {"SkipCount", 1}}).error,
            "DUNGEON_CLOSED")
      << "three stars do not skip a battle whose window has passed";
  // Neither refused skip took stamina.
  EXPECT_EQ(BootedUser()->Stamina, 50);
  const Answer skipped =
      Call("MonsterDungeonSkipStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 2}});
  ASSERT_EQ(skipped.status, 200) << skipped.error;
  // Stamina is charged when the skip starts: 2 * 5 = 10 of the 50.
  EXPECT_EQ(BootedUser()->Stamina, 40);
  // Read after the skip has started and before it ends, so that the difference is what the end
  // pays: at least 2 * 800 = 1600.
  const int goldBefore = BootedUser()->Gold;
  const Answer paid = SendEnd("MonsterDungeonSkipEnd", {{"FreeMulligan", true}, {"ByAd", false}});
  ASSERT_EQ(paid.status, 200) << paid.error;
  EXPECT_GE(BootedUser()->Gold, goldBefore + 2 * 800);
  EXPECT_EQ(paid.result["MaxTotalStar"].As<int>(), 6);
}

}  // namespace
