#pragma once

#include "base/base.h"

// One line of a chat or of a guild's log.
struct ChatInfo : Object {
  int64_t TimeStamp = 0;  // Milliseconds since 1970.
  std::string Type;
  Dict Msg;
  Dict Changes;

  DateTime GetTime() const;
  std::string GetChatText() const;
  std::string GetTimeStampText() const;  // "3 minutes ago".
};

// The recent lines of one channel.
struct ChatRoomInfo : Object {
  std::string channel;
  List<Ref<ChatInfo>> recentChats;
};

// Someone whose chat the player has blocked.
struct BanUserInfo : Object {
  std::string UserID;
  std::string Nickname;
};
