#pragma once

#include "data/player/player_host.h"

// What the player reads of a refusal. The server names a shortage ("SHORTAGE_" and the item's name in capitals)
// without its size, so every screen words one alike: it names the item that the player no longer holds enough of.
std::string RefusalText(const CloudResult& result);
