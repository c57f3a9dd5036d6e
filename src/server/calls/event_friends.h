#pragma once

#include "base/base.h"

class CloudCall;
struct CardInfo;
struct FriendCardEvent;

// The heroes that running friend-card events lend to every player. In the helper lists each poses as a player whose
// representative card is the lent hero: the event friend's object id and its card's are one, kPrefix followed by the
// event's ID, a form that no player's id takes (those are letters and digits alone).
namespace EventFriends {

inline constexpr std::string_view kPrefix = "lent-";

// Whether the id is an event friend's, running or not.
bool Names(std::string_view friendId);

// The events that lend at the call's time, for a player to whom the content "FriendCardEvent" is open; none otherwise.
List<Ref<FriendCardEvent>> Lending(CloudCall& call);

// The event's hero at the strength that the event gives it, as a borrowed card (ID -1).
Ref<CardInfo> CardOf(const FriendCardEvent& event);

// The "EventFriends" of the friend lists: one card dictionary a lending event, with its "EventTitle".
List<Value> Records(CloudCall& call);

// The lent hero that `friendId` names, as the server makes it: an event that is over, closed to the player or unknown
// is refused as "INVALID_FRIEND_CARD".
Ref<CardInfo> Borrow(CloudCall& call, const std::string& friendId);

}  // namespace EventFriends
