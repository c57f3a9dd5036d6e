#pragma once

#include "base/base.h"

struct EnchantEvent;
struct MasterMonsterDungeon;
struct MasterMonsterDungeonDungeon;
struct UserInfo;

// When the monster dungeons open and which of their battles a player may enter, which the screens show and the server
// holds to. Times are on the server's clock.
namespace MonsterDungeonRules {

struct Window {
  DateTime open;
  DateTime close;  // not included
  bool isOpen = false;
};

// A dungeon of events keeps its own window; any other is listed only with an open condition that gives it one.
bool IsListed(const MasterMonsterDungeon& lair);
// The running event of the monster dungeons that opens all of them, or none.
Ref<EnchantEvent> AllOpenEvent(DateTime now);
// The dungeon's window at `now`: its own for an event's dungeon, else that of its open condition, which an event that
// opens them all holds open until its end.
Window WindowOf(const MasterMonsterDungeon& lair, DateTime now, const Ref<EnchantEvent>& allOpen);
Window WindowOf(const MasterMonsterDungeon& lair, DateTime now);

// The first battle is open; a later one once it or the battle before it has been cleared.
bool IsBattleOpen(const UserInfo& user, const MasterMonsterDungeonDungeon& battle);

}  // namespace MonsterDungeonRules
