#pragma once

#include "app/hub/room_callbacks.h"

class JoinedRoom;
class MainMenu;
class RoomClient;
struct ChatInfo;

// The rooms that the hub keeps open on the room server: the matchmaking lobby of a search for an opponent, and the
// world chat's channel. Messages of the rooms arrive on the main thread and are answered there.
class LiveHubRooms : public Object, public HubRooms {
 public:
  static constexpr const char* kGMVersion = "3.5.49";  // the battle rules this game plays

  LiveHubRooms();
  ~LiveHubRooms() override;

  // The lobby
  bool IsLobbyJoined() override;
  void SendToLobby(const std::string& message) override;
  void JoinLobby(const std::string& roomName, float requestKey, int battleSettingIndex, const Dict& param) override;
  void LeaveLobbyRoom(const Ref<IPopupMsgListener>& listener) override;

  // The chat
  bool IsChatRoomJoined() override;
  void ConnectToChatRoom(const Ref<UserInfo>& user) override;
  void ReconnectChatRoom(const std::string& roomId, const std::string& sessionId) override;
  void LeaveChatRoom() override;
  void SendToChatRoom(const std::string& type, const Value& body) override;

  // The guild's room, found through the guild lobby
  bool IsGuildRoomJoined() override;
  Dict GuildOnlineMembers() override;
  void ConnectToGuildRoom(const Ref<UserInfo>& user) override;
  void ReconnectGuildRoom(const std::string& roomId, const std::string& sessionId) override;
  void LeaveGuildLobbyRoom() override;
  void LeaveGuildRoom() override;
  void SendToGuildRoom(const std::string& type, const Value& body) override;

  // What the guild room tells, as it arrives; for tests too.
  void OnGuildLog(const Ref<ChatInfo>& log);
  void OnGuildLogs(const List<Ref<ChatInfo>>& oldestFirst);
  void LeaveAll() override;

  // What the chat room tells, as it arrives; for tests too.
  void OnChatMsg(const Ref<ChatInfo>& entry);
  void OnChatRoomInfo(const Value& body);

 private:
  void JoinLobbyRoom(const std::string& ticket);
  void OnConnected(const Ref<JoinedRoom>& room);  // the lobby's, joined or taken back
  void OnBooking(const std::string& seconds);
  void OnCancelBooking();
  void OnRoomInfo(const Value& body);
  void OnLobbyLeave(int code);
  void ReconnectLobby(const std::string& roomId, const std::string& sessionId);
  void FailLobby(const std::string& message, bool box);

  void JoinChatRoom(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                    const std::string& ticket);
  void OnConnectedChatRoom(const Ref<JoinedRoom>& room);
  std::string ChatChannel() const;

  // What the chat and the guild's room share: the backend's address and pass, a take-back after a lost connection,
  // and a room left on purpose, whose handlers hear nothing more.
  using Join = void (LiveHubRooms::*)(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                                      const std::string& ticket);
  using Connect = void (LiveHubRooms::*)(const Ref<UserInfo>& user);
  void AskRoomAddress(const Ref<UserInfo>& user, void (MainMenu::*mark)(ChatRoomConnection), Join join);
  void ReconnectRoom(const std::string& what, const Ref<RoomClient>& client, Ref<Object> state,
                     Ref<JoinedRoom> LiveHubRooms::* held, void (LiveHubRooms::*connected)(const Ref<JoinedRoom>&),
                     Connect connectAgain, const std::string& roomId, const std::string& sessionId);
  static bool LeaveQuietly(Ref<JoinedRoom>& held);

  std::string lobbyRoomName;
  Dict lobbyOptions_;
  int battleSettingIndex_ = 0;

  Ref<RoomClient> chatClient;
  Ref<JoinedRoom> chatRoom;
  // The player's lines said to the chat room, and of them those that it has said back or refused.
  int64_t linesSaid_ = 0;
  int64_t linesAnswered_ = 0;
  bool chatRoomInfoHeard_ = false;  // the channel's recent lines, which the room sends after the join

  void JoinGuildLobby(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                      const std::string& ticket);
  void OnConnectedGuildLobbyRoom(const Weak<UserInfo>& player, const Ref<JoinedRoom>& lobby, const std::string& scheme,
                                 const std::string& ticket);
  static void OnGuildLobbyRoomLeave(int code);
  static void OnGuildRoomError(int code, const std::string& message);
  void JoinGuildRoom(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                     const std::string& roomId, const std::string& ticket);
  void OnConnectedGuildRoom(const Ref<JoinedRoom>& room);
  bool IsOwnGuildRoom() const;

  Ref<RoomClient> guildLobbyClient;
  Ref<JoinedRoom> guildLobbyRoom;
  Ref<RoomClient> guildClient;
  Ref<JoinedRoom> guildRoom;
};
