#pragma once

#include "base/base.h"
#include "core/rooms/room_states.h"  // PlayerState, which the room server keeps

// One side of a live match.
struct PvPUserInfo : Object {
  std::string objectId;
  std::string sessionId;
};

// A live match that the player has to rejoin.
struct PvPInfo : Object {
  std::string roomId;
  std::string masterTableTimeStamp;
  std::string GMVersion;
  std::string ip;
  std::string mod;
  int port = 0;
  List<Ref<PvPUserInfo>> players;
};

// The deck being drafted, or played, in the PvP arena.
struct PvPArenaDeckInfo : Object {
  List<int> Deck;
  List<int> Mastery;
  List<List<int>> CurrentCandidate;
  int RemainRefresh = 0;
  int MaxRefresh = 0;
  int Win = 0;
  int Lose = 0;
  int DiscardCount = 0;
};
