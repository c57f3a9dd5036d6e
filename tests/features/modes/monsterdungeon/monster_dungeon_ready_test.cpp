#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "core/server_clock.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "ui/screen_fixture.h"

namespace {

// A battle of a lair costs its stamina: short by one, the start opens the charging station and asks nothing of the
// server; with exactly the price, the start is asked for.
TEST_F(ScreenTest, ALairBattleShortOfStaminaOpensTheChargingStationAndExactlyEnoughStarts) {
  const Ref<MasterMonsterDungeonDungeon> battle = MasterTable::Instance().MasterMonsterDungeonDungeon.First();
  const Handle<MonsterDungeonReady> ready = Open<MonsterDungeonReady>(
      "MonsterDungeonReady", [&](Handle<MonsterDungeonReady> screen) { screen->Open(user, battle); });
  ASSERT_TRUE(ready);
  user->LastStaminaSpent = Util::GetServerTime();
  driver->Tap("helper#1");
  user->Stamina = battle->Stamina - 1;
  driver->Tap("dungeonStart");
  Settle();
  EXPECT_TRUE(TakeNotYetRequests().Contains("the screen StaminaChargingStation") ||
              Top()->GetName() == "StaminaChargingStation");
  EXPECT_TRUE(offline->calls.Empty()) << "nothing is asked of the server";
  if (Top() != ready) Top()->Close();
  Settle();

  user->Stamina = battle->Stamina;
  driver->Tap("dungeonStart");
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  EXPECT_EQ(offline->calls.Last().function, "MonsterDungeonStart");
}

}  // namespace
