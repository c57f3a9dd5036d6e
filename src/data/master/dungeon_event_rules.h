#pragma once

#include "base/date_time.h"

struct DungeonEventInfo;
struct MasterCard;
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
// The first event, in the table's order, whose button the hub shows: from its begin until its shop closes.
Ref<MasterDungeonEvent> EventWithPopupButton(DateTime now);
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

// The snowman event's dungeon: each server day a few entries are free, a few more follow an advert, and the rest cost
// diamonds at a price that rises with each; it is played with the player's snowman heroes.
namespace SnowmanRules {

inline constexpr const char* kFree = "Free";
inline constexpr const char* kAd = "Ad";
inline constexpr const char* kCash = "Cash";

// A dungeon of an event entered by the snowman's rule rather than for tickets: its settings' "SnowmanEntry".
bool IsSnowmanDungeon(const MasterDungeonEventDungeon& dungeon);
// Entries used on the server's day of `now`: none once the count's reset has passed.
int EntriesToday(const UserInfo& user, DateTime now);
// When a count begun at `now` starts again: the next midnight of the server's day.
DateTime NextReset(DateTime now);
// The diamonds of the next entry after `used` entries today.
int EnterPrice(int used);
// How the next entry after `used` entries is paid: free, by an advert, or in diamonds.
std::string EntryKind(int used);
// The snowman heroes an entry asks for: those the player owns, or, while they own none, every one there is.
List<Ref<MasterCard>> NeededCards(const UserInfo& user);
// The snowman heroes in a deck, each owned card once.
List<Ref<MasterCard>> CardsInDeck(const UserInfo& user, int deckIndex);

}  // namespace SnowmanRules
