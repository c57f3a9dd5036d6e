#pragma once

#include "base/date_time.h"

struct DungeonEventInfo;
struct MasterDungeonEvent;
struct MasterDungeonEventDungeon;
struct MasterEventDungeonTicketShop;
struct UserInfo;

// What an event with its own dungeons allows, and when: the screens show it and the server holds the player to it.
namespace DungeonEventRules {

inline constexpr const char* kMode = "DungeonEventDungeon";

// Its dungeons can be played from its begin to its end.
bool IsRunning(const MasterDungeonEvent& event, DateTime now);
// Its shop stays open until the extra shop date.
bool IsShopOpen(const MasterDungeonEvent& event, DateTime now);
// What its screens count down: the time to its end, and after it to its shop's end; none once both have passed.
std::optional<TimeSpan> TimeLeftShown(const MasterDungeonEvent& event, DateTime now);

// A dungeon opens on its date once the one before it in the event's order has been cleared.
bool IsPredecessorCleared(const Ref<DungeonEventInfo>& record, const MasterDungeonEvent& event, int dungeonID);
bool IsDungeonOpen(const Ref<DungeonEventInfo>& record, const MasterDungeonEventDungeon& dungeon, DateTime now);

// The card experience and gold that a win pays besides its drops: the campaign's furthest cleared dungeon's, by the
// stamina. Nothing when the event's "GiveBasicReward" is false.
struct BasicReward {
  int cardExp = 0;
  int gold = 0;
};
bool GivesBasicReward(const MasterDungeonEvent& event);
BasicReward BasicRewardOf(const UserInfo& user, const MasterDungeonEventDungeon& dungeon);

// The player's currency of tickets of an event.
std::string TicketName(int eventID);
// Diamond purchases of tickets so far on the server's day of `now`.
int TicketPurchasesToday(const Ref<DungeonEventInfo>& record, DateTime now);
int TicketPrice(const MasterEventDungeonTicketShop& offer, const Ref<DungeonEventInfo>& record, DateTime now);
// The free charge and the free entry come once a server day.
bool TookFreeTicketToday(const Ref<DungeonEventInfo>& record, DateTime now);
bool CanEnterFree(const Ref<DungeonEventInfo>& record, DateTime now);

}  // namespace DungeonEventRules
