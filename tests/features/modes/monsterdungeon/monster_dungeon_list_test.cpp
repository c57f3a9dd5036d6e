#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/user_info.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "features/modes/reddragon/red_dragon_menu.h"
#include "platform/scene/scene.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"

namespace {

// The dragon's battles are fought from its own menu, whose result tells the list nothing: the list reads the dragon
// again as that menu closes, so that its gauge shows the wounds the player just dealt, and the next level.
TEST_F(ScreenTest, TheListsDragonShowsTheWoundsDealtOnItsMenuOnceThatMenuCloses) {
  const Ref<MasterWorldMapToken> record = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row->Mod == "MonsterDungeon"; });
  ASSERT_TRUE(record);
  user->RedDragonID = 0;
  user->RedDragonHP = -1;
  const Handle<MonsterDungeonList> list = Open<MonsterDungeonList>(
      "MonsterDungeonList", [&](Handle<MonsterDungeonList> screen) { screen->Init(user, record, false); });
  ASSERT_TRUE(list);
  Settle();
  ASSERT_TRUE(list->redDragonHP->IsActiveInScene()) << "the dragon is open";
  const double full = list->redDragonHP->getTargetValue();
  ASSERT_GT(full, 2);

  list->ShowRedDragon();
  Settle();
  const Handle<RedDragonMenu> menu = Scenes::Find<RedDragonMenu>();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(list->IsActive()) << "the dragon's menu covers the list";
  // What a battle on the menu leaves in the player's state.
  user->RedDragonHP = static_cast<int64_t>(full / 2);
  menu->Close();
  Settle();
  ASSERT_TRUE(list->IsActive());
  EXPECT_EQ(list->redDragonHP->getTargetValue(), static_cast<double>(static_cast<int64_t>(full / 2)));
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
