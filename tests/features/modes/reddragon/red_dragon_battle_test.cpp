#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "features/modes/mode_battle.h"
#include "server/service_fixture.h"

namespace {

// The dragon's battle as the game plays it, on the engine that the game makes of the server's seed, against the
// server that pays by its own replay. Every hero of the deck is a devil and a monster hero, so the devils' bonus
// lifts every blow by half. The dragon has 10000 health at level 1 and hits softly.
class RedDragonBattle : public ServiceTest {
 protected:
  RedDragonBattle() {
    const std::string cards = content.Path() + "/master/MasterCard.json";
    File::WriteAtomic(cards, Text::Replace(File::Read(cards), R"("HeroPieceShareCardID": -1})",
                                           R"("HeroPieceShareCardID": -1, "Type": "Devil", "KappasFriend": true})"));
    content.Write("master/MasterMonster.json",
                  R"([{'ID': 0, 'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'ID': 441, 'Element': 'Fire', 'HPPerLevel': 1000, 'APPerLevel': 1, 'Turn': 1}])");
    content.Write("master/MasterRedDragon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'TotalGold': 1000,
        'AttackDelta': 1}, 'Rows': [{'HealthDelta': 10}, {'HealthDelta': 11}]})");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'),
                  R"(, "RedDragonBuff": [0.5], "RedDragonMonsterCount": 1, "RedDragonDevilCount": 1)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  // The engine that the dragon's menu opens the battle on.
  Ref<GameMaster> Start() {
    const Answer answer =
        Call("RedDragonStart", {{"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}});
    EXPECT_EQ(answer.status, 200) << answer.error;
    if (answer.status != 200) return nullptr;
    const Ref<GameMaster> engine = ModeBattle::MakeEngine(answer.result["BattleSeed"].AsMap());
    engine->Action(New<UserAction>("GameStart"));
    return engine;
  }

  Answer End(const GameMaster& engine) { return Call("RedDragonEnd", ModeBattle::EndParams(engine, {})); }
};

// The wounds that the battle showed are the ones the server keeps. A battle fought on to the dragon's fall is paid
// too: the server's replay had the blows land harder than on screen, felled the dragon first, and refused the blows
// that followed as coming after the end.
TEST_F(RedDragonBattle, TheServerKeepsTheWoundsThatTheBattleShowed) {
  const Ref<GameMaster> wounding = Start();
  ASSERT_TRUE(wounding);
  wounding->Action(New<UserAction>("Attack"));
  const int64_t dealt = wounding->GetTotalDamage();
  ASSERT_GT(dealt, 0);
  ASSERT_FALSE(wounding->battleStatus->IsOver);
  const Answer wounded = End(*wounding);
  ASSERT_EQ(wounded.status, 200) << wounded.error;
  EXPECT_EQ(wounded.result["Damage"].As<int64_t>(), dealt);
  EXPECT_EQ(BootedUser()->RedDragonHP, 10000 - dealt);

  const Ref<GameMaster> felling = Start();
  ASSERT_TRUE(felling);
  int blows = 0;
  while (!felling->battleStatus->IsOver && blows < 500) {
    ASSERT_TRUE(felling->Action(New<UserAction>("Attack")));
    ++blows;
  }
  ASSERT_TRUE(felling->battleStatus->Clear) << "the dragon has fallen";
  ASSERT_GE(blows, 3) << "enough blows for the replay to part from the play";
  const Answer felled = End(*felling);
  ASSERT_EQ(felled.status, 200) << felled.error;
  EXPECT_TRUE(felled.result["RedDragonKilled"].As<bool>());
  EXPECT_EQ(std::tuple(BootedUser()->RedDragonID, BootedUser()->RedDragonHP), std::tuple(1, int64_t{-1}));
}

}  // namespace
