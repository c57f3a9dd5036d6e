#pragma once

#include "core/backend_protocol.h"
#include "server/players/player_store.h"

// Puts a player's changes in a reply, under the keys that the road reads and in the order that it needs.
// Removals are not reported: the screen that asked for one makes it itself.
void AddChangedState(Dict& reply, const UserInfo& user, const PlayerChanges& changes, CallRoad road);

// The whole player, under the keys of "GameBoot".
void AddWholeState(Dict& reply, const UserInfo& user);
