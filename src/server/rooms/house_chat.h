#pragma once

#include "base/base.h"

class RoomServer;

// The house players' voices in the world chat. Each speaks as any game does: it joins the channel's chat room with a
// ticket of its own, stays seated there, and says its lines as "ChatMsg", which the room vets like every other.
namespace HouseChat {

void Say(RoomServer& rooms, const std::string& playerId, const std::string& channel, const std::string& line);

}  // namespace HouseChat
