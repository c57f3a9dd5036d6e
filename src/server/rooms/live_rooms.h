#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "base/base.h"

class GameService;
class RoomServer;

struct LiveRoomTiming {
  int64_t botAfterMs = 8'000;  // a player who waits alone that long is offered a bot
  int64_t botThinkMs = 700;    // before each of the bot's moves
  int64_t acceptMs = 15'000;   // that the ranked lobby gives a booking's players to accept it
  // How long each seat of a match that a restarted server made again waits for its player: a little more than the
  // game's reconnect tries last.
  int64_t restoredHoldMs = 20'000;
};

// Who holds a seat in which live match, for a game that starts anew in the middle of one. Any thread.
class LiveSeats {  // [no-reflect]
 public:
  void Set(const std::string& playerId, Dict seat);
  void Clear(const std::string& playerId);
  Dict Of(const std::string& playerId);  // "roomId", "sessionId", "mod"; empty when none

 private:
  std::mutex mutex_;
  Map<std::string, Dict> seats_;
};

// The rooms' own file in the data folder: the live matches being played and the verdicts not yet written.
inline constexpr const char* kMatchesFile = "rooms.sqlite";

// The rooms that the server runs beside its backend: the ranked lobby and its matches, with bots for a player who
// waits alone. Their work with the store goes to `rooms.toBackend`, which must be set. The matches that a server
// which stopped was playing go on in rooms made again, with the same ids and sessions.
void DefineLiveRooms(RoomServer& rooms, GameService& service, LiveRoomTiming timing = {}, LiveSeats* seats = nullptr);

// Opens each guild battle as its time comes, whether or not a member comes to it, and at once one whose time passed
// while the server was down, so that every match is decided by its rooms; looks again every `everyMs`.
void WatchGuildBattles(RoomServer& rooms, GameService& service, int64_t everyMs = 10'000);

// The match that the player is seated in, if any, is lost. Any thread.
void ForfeitLiveMatch(RoomServer& rooms, const std::string& playerId);
