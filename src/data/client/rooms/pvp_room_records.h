#pragma once

#include "base/base.h"

struct PvPRankRecord;

// Where a live match runs: the room server's address without a scheme, the room, and the seat to take back. A first
// join carries the ticket that the backend made out to the player; a seat taken back needs none.
struct PvPRoomInfo : Object {
  std::string address;
  std::string roomId;
  std::string sessionId;  // empty for a first join
  std::string ticket;
  std::string scheme = "wss";
};

// Where a guild's own room is, as the guild lobby tells it.
struct GuildRoomInfo : Object {
  std::string address;
  std::string roomId;
};

// A match room's "Toast": the key of a text to format, and what fills it.
struct ToastFromPvP : Object {
  std::string msg;
  std::string param;
};

// A match room's "ForceRefresh": the match is to be built again from the room's state.
struct RefreshRequest : Object {};

// One player's side of a match's result, as the backend recorded it.
struct PvPResultUserInfo : Object {
  std::string UserID;
  int OldPvPWin = 0;
  int Win = 0;  // the player's wins after the match
  int OldCurrentExp = 0;
  int NewCurrentExp = 0;
  int OldLevel = 0;
  int NewLevel = 0;
  int Lose = 0;
  Ref<PvPRankRecord> NewPvPRecord;
  Ref<PvPRankRecord> OldPvPRecord;
  Value UserDiff;  // the player-state changes of the match; none when absent
};

// The room's verdict on a match, from its state's `resultInfoJson`.
struct PvPResultInfo : Object {
  std::string Winner;
  List<Ref<PvPResultUserInfo>> ResultUserInfos;
  bool AbnormalFinish = false;  // not ended by the battle: the game ends the match as soon as it reads this
  std::string Error;            // a text key, or empty

  Ref<PvPResultUserInfo> Of(const std::string& userId) const {
    return ResultUserInfos.Find([&](const Ref<PvPResultUserInfo>& info) { return info && info->UserID == userId; });
  }
};
