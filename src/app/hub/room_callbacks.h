#pragma once

#include "base/base.h"

enum class ChatRoomConnection { Connecting, Connected, Failed };

// What a screen hands the hub in order to follow the chat room or the guild room.
struct RoomCallback : Object {
  std::function<void(ChatRoomConnection)> onChangeConnectionState;
};
