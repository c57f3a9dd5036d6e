#pragma once

#include "base/base.h"

struct ChatInfo;
struct GuildQuestInfoChange;

enum class ChatRoomConnection { Connecting, Connected, Failed };

// What the world chat's panel hands the hub in order to follow the chat room. Any of them may be empty.
struct ChatRoomCallback : Object {
  std::function<void(ChatRoomConnection)> onChangeConnectionState;
  std::function<void(List<Ref<ChatInfo>>)> onAddChat;                 // the lines just said
  std::function<void(std::string, List<Ref<ChatInfo>>)> onEnterRoom;  // the channel and what was said there

  // Tells a screen that has just come what it missed: that the room is there.
  void FirstCall(bool roomJoined) const;
};

// What a guild screen hands the hub in order to follow the guild's room. Any of them may be empty.
struct GuildRoomCallback : Object {
  std::function<void(ChatRoomConnection)> onChangeConnectionState;
  std::function<void(List<Ref<ChatInfo>>, bool)> onAddChat;  // true: a new line; false: the whole recent log
  std::function<void(List<Ref<ChatInfo>>)> onDeleteChat;     // the hub raises none yet
  std::function<void(Dict)> onChangeOnlineMemberList;        // the guild's members who are online, by id
  std::function<void()> onUpdateGuildInfo;                   // a line of the guild's log changed the guild's values
  std::function<void()> onUpdateGuildSkill;                  // or the guild's skills among them
  std::function<void()> onUpdateMemberList;                  // or its members
  std::function<void(Ref<GuildQuestInfoChange>)> onChangeQuestInfo;  // a member's deed moved a guild quest

  // Tells a screen that has just come what it missed: that the room is there, and who is online.
  void FirstCall(bool roomJoined, const Dict& onlineMembers) const;
};
