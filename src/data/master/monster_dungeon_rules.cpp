/*
 * Computes a dungeon's opening window and checks a player's progress through its battles. WindowOf
 * first takes the dungeon's base window and then lets a running all-open event stretch it. A
 * caller with many dungeons can look the event up once with AllOpenEvent and pass it to the longer
 * overload.
 */
#include "data/master/monster_dungeon_rules.h"

#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/master_monster_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace MonsterDungeonRules {

namespace {
constexpr const char* kMode = "MonsterDungeon";
}  // namespace

bool IsListed(const MasterMonsterDungeon& lair) { return lair.Enabled && (lair.OverrideOC != -1 || lair.EventDungeon); }

Ref<EnchantEvent> AllOpenEvent(DateTime now) {
  return RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
    return event->Atb == kMode && event->Action == "OpenAllDungeon" && event->EndDate > now;
  });
}

Window WindowOf(const MasterMonsterDungeon& lair, DateTime now, const Ref<EnchantEvent>& allOpen) {
  Window window;
  if (lair.EventDungeon) {
    window.open = lair.OpenTime.ToServerTime();
    window.close = lair.CloseTime.ToServerTime();
  } else if (const Ref<OpenCondition> condition = MasterTable::Instance().OpenCondition.GetOr(lair.OverrideOC)) {
    ClientUtil::GetRealOpenCloseTime(condition, window.open, window.close);
  } else {
    // With neither an event window nor a condition the result stays closed, and an all-open event
    // does not change that.
    return window;
  }
  window.isOpen = window.open <= now && now < window.close;
  if (allOpen && !lair.EventDungeon) {
    const DateTime end = allOpen->EndDate.ToServerTime();
    // An open window that closes on the 10th moves to the 12th for an event ending then, but stays
    // at the 10th for one ending on the 8th. A closed window takes the event's end in either case.
    if (!window.isOpen || end > window.close) window.close = end;
    window.isOpen = true;
  }
  return window;
}

Window WindowOf(const MasterMonsterDungeon& lair, DateTime now) { return WindowOf(lair, now, AllOpenEvent(now)); }

bool IsBattleOpen(const UserInfo& user, const MasterMonsterDungeonDungeon& battle) {
  const Ref<MasterMonsterDungeon> lair = MasterTable::Instance().MasterMonsterDungeon.GetOr(battle.MonsterDungeonID);
  if (!lair) return false;
  const int place = lair->Dungeons.IndexOf(battle.ID);
  if (place == 0) return true;
  const int previous = place > 0 ? lair->Dungeons[place - 1] : -1;
  // The battle's own record is checked too, so a cleared battle stays open even if another one is
  // later put before it.
  return user.GetModClearRecord(kMode, battle.ID) >= 0 || user.GetModClearRecord(kMode, previous) >= 0;
}

}  // namespace MonsterDungeonRules
