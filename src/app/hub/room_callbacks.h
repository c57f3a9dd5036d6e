#pragma once

#include "ui/framework/room_callback.h"

class IPopupMsgListener;
struct UserInfo;

// The live rooms that the hub keeps open: the matchmaking lobby, the chat room and the guild rooms. They come with live
// matches; the hub's side of them is built against this, and without one installed the hub has no rooms.
class HubRooms {
 public:
  virtual ~HubRooms() = default;

  static HubRooms* Get();  // null when none is installed
  static void Install(HubRooms* rooms);

  virtual bool IsLobbyJoined() = 0;
  virtual void SendToLobby(const std::string& message) = 0;
  // Starts the search for an opponent in the lobby of that name, with the deck of that index; `param` holds the
  // player's "objectId". The request's key comes with every request to join and is never read.
  virtual void JoinLobby(const std::string& lobbyRoomName, float requestKey, int battleSettingIndex,
                         const Dict& param) = 0;
  // Ends the search, and tells `listener` that it ended for both kinds of match.
  virtual void LeaveLobbyRoom(const Ref<IPopupMsgListener>& listener) = 0;
  virtual bool IsChatRoomJoined() = 0;
  virtual void ConnectToChatRoom(const Ref<UserInfo>& user) = 0;
  virtual void ReconnectChatRoom(const std::string& roomId, const std::string& sessionId) = 0;
  virtual void LeaveChatRoom() = 0;
  virtual void SendToChatRoom(const std::string& type, const Value& body) = 0;  // nothing while not connected
  virtual bool IsGuildRoomJoined() = 0;
  virtual Dict GuildOnlineMembers() = 0;
  virtual void ConnectToGuildRoom(const Ref<UserInfo>& user) = 0;
  virtual void ReconnectGuildRoom(const std::string& roomId, const std::string& sessionId) = 0;
  virtual void LeaveGuildLobbyRoom() = 0;
  virtual void LeaveGuildRoom() = 0;
  virtual void SendToGuildRoom(const std::string& type, const Value& body) = 0;  // nothing while not connected
  // The hub goes: every room is left while the connections can still be closed, and no screen is told.
  virtual void LeaveAll() = 0;
};

// How a room's connection ended.
enum class RoomClose { Normal = 1000, Kicked = 1004 };
