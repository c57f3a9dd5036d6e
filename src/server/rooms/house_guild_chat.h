#pragma once

#include "base/base.h"

class RoomServer;

// The house players' voices in their guilds' rooms. Each goes the way a game goes: to the guild's lobby with the pass
// that the backend gave it, which vouches for its guild, then with "Ready" to the address the lobby names, into the
// guild's room by its id, where it stays seated and says its line as "GuildChat", which the room vets like any other.
// An empty line seats the player and says nothing: a member is online in its room whether or not it speaks that day.
namespace HouseGuildChat {

void Say(RoomServer& rooms, const std::string& playerId, const std::string& guildId, const std::string& ticket,
         const std::string& line);

}  // namespace HouseGuildChat
