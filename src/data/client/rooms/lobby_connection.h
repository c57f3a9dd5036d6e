#pragma once

#include "data/client/rooms/room_client.h"

// The one matchmaking lobby of the process. The hub joins and leaves it; every screen may read it: a search for an
// opponent runs exactly while `lobbyRoom` is set.
struct LobbyConnection {
  static inline Ref<RoomClient> lobbyClient;
  static inline Ref<JoinedRoom> lobbyRoom;

  static bool Searching() { return bool(lobbyRoom); }
  // The search is for the arena's draft rather than a ranked match.
  static bool IsArena() { return lobbyRoom && lobbyRoom->Name() == "ArenaLobby"; }
};
