#pragma once

#include "base/base.h"

struct ChatInfo;
struct GuildQuestInfoChange;

enum class ChatRoomConnection { Connecting, Connected, Failed };

// What a screen hands the hub in order to follow the chat room or the guild room. Any of them may be empty.
struct RoomCallback : Object {
  std::function<void(ChatRoomConnection)> onChangeConnectionState;
  std::function<void(List<Ref<ChatInfo>>)> onAddChat;
  std::function<void(List<Ref<ChatInfo>>)> onDeleteChat;              // the hub raises none yet
  std::function<void(std::string, List<Ref<ChatInfo>>)> onEnterRoom;  // the channel and what was said there
  std::function<void(Dict)> onChangeOnlineMemberList;                 // the guild's members who are online, by id
  std::function<void()> onUpdateMemberList;                           // a line of the guild's log changed its members
  std::function<void()> onUpdateGuildInfo;                            // or the guild's own values
  std::function<void()> onUpdateGuildSkill;                           // or the guild's skills among them
  std::function<void(Ref<GuildQuestInfoChange>)> onChangeQuestInfo;   // a member's deed moved a guild quest

  // Tells a screen that has just come what it missed: that the room is there, and for the guild who is online.
  void FirstCall(bool roomJoined, const std::optional<Dict>& onlineMembers = {}) const;
};
