#pragma once

#include "base/base.h"

// One side of a live match.
struct PvPUserInfo : Object {
  std::string objectId;
  std::string sessionId;
};

// One player of a live match's room, as the room server keeps it. Deadlines are in milliseconds of the server's
// clock; 0 or less means none.
struct PlayerState : Object {
  std::string objectId;
  std::string status;
  float battleSettingIndex = 0;
  int pressState = 0;
  int hoverState = 0;
  int64_t actionTimeLimit = 0;  // of the player's turn
  int64_t popupTimeLimit = 0;   // of the choice that the player has open in the battle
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
