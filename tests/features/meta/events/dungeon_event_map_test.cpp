#include "features/meta/events/dungeon_event_map.h"

#include "features/meta/events/dungeon_event_shop.h"

#include "base/scope_exit.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "ui/screen_fixture.h"

namespace {

// A dungeon that the event lists but the table lacks is passed over, its token hidden, and the map stands with the
// rest, where it ended on an empty row.
TEST_F(ScreenTest, AnEventsMapPassesOverADungeonThatTheTableLacks) {
  const auto& events = MasterTable::Instance().MasterDungeonEvent;
  ASSERT_FALSE(events.Empty());
  const Ref<MasterDungeonEvent> event = events[0];
  const int listed = event->Dungeons.Count();
  ASSERT_GT(listed, 0);
  const List<int> kept = event->Dungeons;
  ScopeExit restore([&] { event->Dungeons = kept; });
  event->Dungeons.Add(MasterTable::Instance().MasterDungeonEventDungeon.Count() + 5);
  const auto map = Open<DungeonEventDungeonMenu>(
      "DungeonEventDungeonList", [&](Handle<DungeonEventDungeonMenu> menu) { menu->Init(event->ID, user, false); });
  ASSERT_TRUE(map);
  EXPECT_EQ(map->dungeonTokens.Count([](const auto& token) { return token->IsActive(); }), listed);
  EXPECT_FALSE(map->dungeonTokens.Last()->IsActive());
  Shot("event-map");
}

// The world map's character names the shop's event by its id alone, through the shop's own Init.
TEST_F(ScreenTest, TheTokenShopOpensOnTheEventThatTheMapNames) {
  const auto& events = MasterTable::Instance().MasterDungeonEvent;
  const Ref<MasterDungeonEvent> event = events.Find([](const auto& each) { return !each->Shop.Empty(); });
  ASSERT_TRUE(event);
  const auto shop = Open<DungeonEventShop>("DungeonEventShop", [&](Handle<DungeonEventShop> opened) {
    opened->NpcFuncPopup::Init(user, {}, {});
    EXPECT_TRUE(opened->GetNode()->CallByName("Init", {event->ID}));
  });
  ASSERT_TRUE(shop);
  ASSERT_TRUE(shop->info);
  EXPECT_EQ(shop->info->ID, event->ID);
}

}  // namespace
