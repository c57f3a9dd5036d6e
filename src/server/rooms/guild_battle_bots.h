#pragma once

#include "server/rooms/guild_battle_match.h"

class RoomServer;

// The members of a house guild in a guild battle. Each is a client of its guild's room like any game: it joins with a
// pass for its guild, registers a deck, and every `thinkMs` attacks a tile within its reach while it has actions left,
// a duel when an enemy fights on its guild's land. The room referees its moves as it does everyone's.
namespace GuildBattleBots {

void Seat(RoomServer& rooms, const std::string& roomId, const GuildBattleSetup::Side& side, int64_t thinkMs);

}  // namespace GuildBattleBots
