#pragma once

#include "data/player/player_host.h"

// What the player reads of a refusal: the text of its key. The server names a shortage ("SHORTAGE_" and the item's name
// in capitals) without its size, so a shortage whose own text wants that size, or that has no text, is worded alike on
// every screen: it names the item that the player no longer holds enough of.
std::string RefusalText(const CloudResult& result);
