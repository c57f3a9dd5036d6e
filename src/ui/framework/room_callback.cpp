/*
 * Replays the room's present state to a screen's callbacks, and does nothing while the room is not
 * joined.
 */
#include "ui/framework/room_callback.h"

void ChatRoomCallback::FirstCall(bool roomJoined) const {
  // Calling an empty std::function throws, hence the check.
  if (roomJoined && onChangeConnectionState) onChangeConnectionState(ChatRoomConnection::Connected);
}

void GuildRoomCallback::FirstCall(bool roomJoined, const Dict& onlineMembers) const {
  if (!roomJoined) return;
  if (onChangeConnectionState) onChangeConnectionState(ChatRoomConnection::Connected);
  if (onChangeOnlineMemberList) onChangeOnlineMemberList(onlineMembers);
}
