#pragma once

#include <memory>

#include "base/base.h"

class RoomServer;

// A player that the server seats in a live match when nobody else queues. It is a client of the battle room like any
// game: it joins with a ticket, says it is ready, keeps its own copy of the match from the room's list and sends its
// moves, numbered, when the list says that it is its turn. The room referees it as it does everyone.
namespace PvPBot {

// `thinkMs` passes before each move, so that its opponent can follow it.
void Seat(RoomServer& rooms, const std::string& battleRoomId, const std::string& botId, int64_t thinkMs);

}  // namespace PvPBot
