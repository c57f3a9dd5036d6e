#include "features/modes/stages/stage_entry.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "features/modes/outpost/outpost_ready.h"
#include "ui/screen_fixture.h"

namespace {

// The result asks for the next battle, and the entry closes at once; the result itself closes later, when its scene
// has gone with the entry's widgets. Neither its Closed nor a question for the deck may reach those widgets: not on
// a lair's entry, a chapter dungeon's or an event dungeon's.
TEST_F(ScreenTest, AChildThatClosesAfterTheDungeonsEntryFindsItClosedAndNothingThrows) {
  const MasterTable& tables = MasterTable::Instance();
  const std::pair<const char*, std::function<Handle<StageEntry>()>> entries[] = {
      {"a lair's",
       [&] {
         return Handle<StageEntry>(Open<MonsterDungeonReady>("MonsterDungeonReady", [&](auto screen) {
           screen->Open(user, tables.MasterMonsterDungeonDungeon.First());
         }));
       }},
      {"a chapter's",
       [&] {
         return Handle<StageEntry>(Open<OutpostReady>(
             "OutpostReady", [&](auto screen) { screen->Open(user, tables.MasterOutpostDungeon[0]); }));
       }},
      {"an event's", [&] {
         return Handle<StageEntry>(Open<DungeonEventDungeon>(
             "DungeonEventDungeon", [&](auto screen) { screen->Open(tables.MasterDungeonEventDungeon[0], user); }));
       }}};
  for (const auto& [which, open] : entries) {
    SCOPED_TRACE(which);
    const Handle<StageEntry> opened = open();
    ASSERT_TRUE(opened);
    const Ref<StageEntry> entry = opened.Lock();  // as a child screen holds its father
    Handle<ScenePopupController> child;
    ClientUtil::LoadScene<ScenePopupController>(
        "PopupBox", [&](Handle<ScenePopupController> box) { child = box; }, PopupListener(entry));
    Settle();
    ASSERT_TRUE(child);

    entry->OnMessage(child.Lock(), EPopupMsg::GoNext, {});
    Settle();
    EXPECT_TRUE(entry->sceneClosed);
    EXPECT_FALSE(entry->battleSettingSelector) << "the entry's widgets went with its scene";
    child->Close();
    entry->OnMessage(nullptr, EPopupMsg::UserInfoUpdated, {});
    bool answered = false;
    entry->OnMessage(nullptr, EPopupMsg::GetCurBattleSettingIndex,
                     {CallbackObject<int>([&](int) { answered = true; })});
    EXPECT_FALSE(answered) << "a closed entry has no deck to tell";
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
