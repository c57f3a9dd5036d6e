#pragma once

#include <cstdint>
#include <string>

class GameService;
class RoomServer;

struct LiveRoomTiming {
  int64_t botAfterMs = 8'000;  // a player who waits alone that long is offered a bot
  int64_t botThinkMs = 700;    // before each of the bot's moves
};

// The rooms that the server runs beside its backend: the ranked lobby and its matches, with bots for a player who
// waits alone. Their work with the store goes to `rooms.toBackend`, which must be set.
void DefineLiveRooms(RoomServer& rooms, GameService& service, LiveRoomTiming timing = {});

// The match that the player is seated in, if any, is lost. Any thread.
void ForfeitLiveMatch(RoomServer& rooms, const std::string& playerId);
