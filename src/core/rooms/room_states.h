#pragma once

#include "base/base.h"

// The states of the rooms. The room server fills them by a field's place (see room_schema.h), so every field is
// declared, in this order and with this type, also where the game never reads it.

// One player of a battle room.
struct PlayerState : Object {
  std::string objectId;
  std::string status;
  float battleSettingIndex = 0;  // travels as the self-sizing number
  int pressState = 0;
  int hoverState = 0;
  int64_t actionTimeLimit = 0;  // ms of the server clock; 0 or less: none
  int64_t popupTimeLimit = 0;   // ms of the server clock; 0 or less: none
};

// One battle action, as the room has taken it.
struct UserActionPvp : Object {
  std::string UserId;
  std::string Action;
  int Param1 = 0;
  int Param2 = 0;
  bool ExtraBool = false;
  int Param3 = 0;
};

// A live match. The room is the referee: it alone decides what enters `userActions` and who has won.
struct BattleRoomState : Object {
  std::string status;  // "waiting", then "playing" once both players are ready, then "finished"
  Map<std::string, Ref<PlayerState>> players;
  std::string resultInfoJson;  // empty until the room has decided the match
  List<Ref<UserActionPvp>> userActions;
  std::string seedObjectJson;  // both players' seeds
  int64_t startedAt = 0;
  int64_t joinedAt = 0;
};

// A matchmaking lobby works by messages alone.
struct LobbyRoomState : Object {
  std::string status;
};

struct ChatRoomState : Object {
  std::string channel;
};

struct GuildLobbyState : Object {
  std::string status;
};

struct GuildUserState : Object {
  std::string objectId;
};

struct GuildRoomState : Object {
  std::string guildId;
  Map<std::string, Ref<GuildUserState>> onlineMembers;
};

struct OnlineUserInfo : Object {
  std::string id;
  std::string status;  // "idle", "challenging:" + id, "challenged:" + id, or an order to watch
  bool receiveChallenge = false;
  std::string json;          // the user's public profile
  std::string opponentJson;  // the opponent's, or empty
};

struct TrainingLobbyState : Object {
  std::string channel;
  Map<std::string, Ref<OnlineUserInfo>> onlineUsers;
};
