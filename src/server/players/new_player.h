#pragma once

#include "base/base.h"

struct UserInfo;

// Gives a new player what the master data starts them with: the cards of ConstValue.StartUserCards in a first deck, the
// plainest staff and book, and full stamina. `extras` are further fields of UserInfo, from server/new_player.json.
void SetUpNewPlayer(UserInfo& user, const Dict& extras);
