#pragma once

#include "base/base.h"

class CloudCall;
struct CardInfo;

// How the card functions name a card and answer with one.

// The caller's card whose object id the parameter "CardObjectID" holds; any other refuses the call.
Ref<CardInfo> CardByObject(CloudCall& call);
// The card as a reply's "UpdatedCard" or "UserCardInfo": its object id and its values by name.
Value CardValue(const Ref<CardInfo>& card);
