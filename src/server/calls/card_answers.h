#pragma once

#include "base/base.h"

class CloudCall;
struct CardInfo;

// How the card functions name a card and answer with one.

// The caller's card whose object id the parameter "CardObjectID" holds; any other refuses the call.
Ref<CardInfo> CardByObject(CloudCall& call);
// The card as a reply's "UpdatedCard" or "UserCardInfo": its object id and its values by name.
Value CardValue(const Ref<CardInfo>& card);
// Refuses the call with "CARD_CHANGED" unless the parameter holds the card's `current` count: the screen that sent it
// showed a card that has moved on since.
void RequireSeen(CloudCall& call, std::string_view parameter, int current);
