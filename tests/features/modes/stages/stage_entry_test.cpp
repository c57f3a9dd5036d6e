#include "features/modes/stages/stage_entry.h"
#include "core/server_clock.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/meta/events/dungeon_event_map.h"
#include "features/modes/invasion/invasion_normal.h"
#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/online/friends/friend_selector.h"
#include "ui/screen_fixture.h"

namespace {

// The result asks for the next battle, and the entry closes at once; the result itself closes later, when its scene
// has gone with the entry's widgets. Neither its Closed nor a question for the deck may reach those widgets: not on
// a lair's entry, a chapter dungeon's, an event dungeon's or an invasion's.
TEST_F(ScreenTest, AChildThatClosesAfterTheDungeonsEntryFindsItClosedAndNothingThrows) {
  const MasterTable& tables = MasterTable::Instance();
  user->CurInvasionInfo = New<InvasionInfo>();
  // Each entry, and whether its deck row went with its scene.
  using Opened = std::pair<Handle<ScenePopupController>, std::function<bool()>>;
  const auto gone = [](const auto& screen) { return [held = screen.Lock()] { return !held->battleSettingSelector; }; };
  const std::pair<const char*, std::function<Opened()>> entries[] = {
      {"a lair's",
       [&] {
         const auto screen = Open<MonsterDungeonReady>(
             "MonsterDungeonReady", [&](auto ready) { ready->Open(user, tables.MasterMonsterDungeonDungeon.First()); });
         return Opened(screen, gone(screen));
       }},
      {"a chapter's",
       [&] {
         const auto screen =
             Open<OutpostReady>("OutpostReady", [&](auto ready) { ready->Open(user, tables.MasterOutpostDungeon[0]); });
         return Opened(screen, gone(screen));
       }},
      {"an event's",
       [&] {
         const auto screen = Open<DungeonEventDungeon>(
             "DungeonEventDungeon", [&](auto ready) { ready->Open(tables.MasterDungeonEventDungeon[0], user); });
         return Opened(screen, gone(screen));
       }},
      {"an invasion's", [&] {
         const auto screen =
             Open<InvasionNormalBattleReady>("InvasionNormalBattleReady", [&](auto ready) { ready->Open(user, 0); });
         return Opened(screen, gone(screen));
       }}};
  for (const auto& [which, open] : entries) {
    SCOPED_TRACE(which);
    const auto [opened, widgetsGone] = open();
    ASSERT_TRUE(opened);
    const Ref<ScenePopupController> entry = opened.Lock();  // as a child screen holds its father
    Handle<ScenePopupController> child;
    ClientUtil::LoadScene<ScenePopupController>(
        "PopupBox", [&](Handle<ScenePopupController> box) { child = box; }, PopupListener(entry));
    Settle();
    ASSERT_TRUE(child);

    entry->OnMessage(child.Lock(), EPopupMsg::GoNext, {});
    Settle();
    EXPECT_TRUE(entry->sceneClosed);
    EXPECT_TRUE(widgetsGone()) << "the entry's widgets went with its scene";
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

// Short of the invasion's stamina price, the start opens the charging station at once and sends nothing.
TEST_F(ScreenTest, AnInvasionEntryShortOfStaminaOpensTheChargingStation) {
  user->CurInvasionInfo = New<InvasionInfo>();
  user->CurInvasionInfo->MasterID = MasterTable::Instance().MasterInvasion.First()->ID;
  user->Stamina = 0;
  user->LastStaminaSpent = Util::GetServerTime();
  const auto entry =
      Open<InvasionNormalBattleReady>("InvasionNormalBattleReady", [&](auto ready) { ready->Open(user, 0); });
  ASSERT_TRUE(entry);
  entry->friendSelector->SetActive(false);  // no helper to choose
  entry->OnGameStart();
  Settle();
  ASSERT_TRUE(Top());
  EXPECT_EQ(Top()->GetName(), "StaminaChargingStation");
}

// A dealt dungeon that the tables no longer hold closes its entry instead of showing a stage that is not there.
TEST_F(ScreenTest, AnInvasionEntryForADungeonTheTablesNoLongerHoldCloses) {
  user->CurInvasionInfo = New<InvasionInfo>();
  user->CurInvasionInfo->MasterID = MasterTable::Instance().MasterInvasion.First()->ID;
  user->CurInvasionInfo->NormalDungeonIDs = {MasterTable::Instance().MasterOutpostDungeon.Count() + 1000};
  const auto entry =
      Open<InvasionNormalBattleReady>("InvasionNormalBattleReady", [&](auto ready) { ready->Open(user, 0); });
  Settle();
  EXPECT_TRUE(!entry || entry->sceneClosed);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

}  // namespace
