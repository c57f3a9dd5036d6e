#pragma once

#include "base/base.h"

struct MasterMine;
struct MasterMineStage;
struct UserInfo;

// When a mine opens, what an entry costs and what its stone gives, which the mine's screens show and the server charges
// and pays by. Times are on the server's clock.
namespace MineRules {

// Enabled, and always open, open on that weekday, or opened by a running "OpenAllDungeon" event of the mines.
bool OpenOn(const MasterMine& mine, DateTime now);
// The mine keeps its weekday: the badge of a mine that opens today.
bool IsTodays(const MasterMine& mine, DateTime now);
// The bonus of today's mine that is also always open; 1 is none.
double TodayBonus(const MasterMine& mine, DateTime now);

// Mine entries made today: one count for all the mines.
int TodayEnterCount(const UserInfo& user, DateTime now);
// The price of the next entry after `entered` entries today.
int EnterStamina(const MasterMine& mine, int entered);
// The price of `count` entries in a row after `entered` entries today.
int EnterStamina(const MasterMine& mine, int entered, int count);

// The player's best record in the mine: the stone's layers broken in one battle.
int Record(const UserInfo& user, int mineID);

// The mine's layers in order of their regeneration count: one reward each.
List<Ref<MasterMineStage>> Layers(int mineID);

// The battle's one stage, as a seed's "DungeonInfo" holds it: the mine's stone at the middle of the first layer's
// monsters, dropping each layer's reward as it is broken at that layer. `rewards` are the layers' amounts, in order.
Dict BattleStage(const MasterMine& mine, const List<int>& rewards);

}  // namespace MineRules
