/*
 * Stands in for the hub's rooms while it lives: queries are answered from fields that a test sets,
 * and requests are written to a list in the order they come. A request changes no field, so after
 * a join or a leave the test itself must set the joined flags.
 */
#pragma once

#include "app/hub/room_callbacks.h"

// A room service that notes what the hub asks of it.
class ScriptedRooms : public HubRooms {
 public:
  ScriptedRooms() { HubRooms::Install(this); }
  ~ScriptedRooms() override { HubRooms::Install(nullptr); }

  bool lobbyJoined = false;
  bool chatJoined = false;
  bool guildJoined = false;
  Dict online;
  // One line for each request: JoinLobby with room "a" and deck 3 adds "join a 3".
  List<std::string> asked;

  bool IsLobbyJoined() override { return lobbyJoined; }
  void SendToLobby(const std::string& message) override { asked.Add("lobby " + message); }
  void JoinLobby(const std::string& room, float, int deck, const Dict&) override {
    asked.Add(Format("join {0} {1}", room, deck));
  }
  void LeaveLobbyRoom(const Ref<IPopupMsgListener>&) override { asked.Add("leave lobby"); }
  bool IsChatRoomJoined() override { return chatJoined; }
  void ConnectToChatRoom(const Ref<UserInfo>&) override { asked.Add("connect chat"); }
  void ReconnectChatRoom(const std::string& room, const std::string& session) override {
    asked.Add("rejoin chat " + room + " " + session);
  }
  void LeaveChatRoom() override { asked.Add("leave chat"); }
  // Only the type is kept; the value sent with it is dropped, as in SendToGuildRoom.
  void SendToChatRoom(const std::string& type, const Value&) override { asked.Add("chat " + type); }
  bool IsGuildRoomJoined() override { return guildJoined; }
  Dict GuildOnlineMembers() override { return online; }
  void ConnectToGuildRoom(const Ref<UserInfo>&) override { asked.Add("connect guild"); }
  void ReconnectGuildRoom(const std::string& room, const std::string& session) override {
    asked.Add("rejoin guild " + room + " " + session);
  }
  void LeaveGuildLobbyRoom() override { asked.Add("leave guild lobby"); }
  void LeaveGuildRoom() override { asked.Add("leave guild"); }
  void SendToGuildRoom(const std::string& type, const Value&) override { asked.Add("guild " + type); }
  // Leaves no line in the list, unlike the single leaves.
  void LeaveAll() override {}
};
