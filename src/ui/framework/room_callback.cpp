#include "ui/framework/room_callback.h"

void RoomCallback::FirstCall(bool roomJoined, const std::optional<Dict>& onlineMembers) const {
  if (!roomJoined) return;
  if (onChangeConnectionState) onChangeConnectionState(ChatRoomConnection::Connected);
  if (onlineMembers && onChangeOnlineMemberList) onChangeOnlineMemberList(*onlineMembers);
}
