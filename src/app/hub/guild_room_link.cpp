#include "app/hub/live_rooms.h"
#include "app/hub/main_menu.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"

// The hub's way into the guild's room: the address and a pass from the backend, the guild lobby that names the room,
// and the room itself, whose log lines keep the player's copy of the guild up to date.

namespace {

Handle<MainMenu> Hub() { return MainMenu::Instance; }

void Leave(Ref<JoinedRoom>& held) {
  if (const Ref<JoinedRoom> room = std::exchange(held, nullptr)) {
    room->RemoveAllListeners();
    room->onLeave = nullptr;
    room->onError = nullptr;
    room->Leave(true);
  }
}

void Trimmed(List<Ref<ChatInfo>>& logs) {
  const int kept = std::max(1, MasterTable::Const()->MaxCachedChatCount);
  while (logs.Count() > kept) logs.RemoveAt(logs.Count() - 1);
}

std::string Text(const Dict& msg, const char* key) { return msg.GetOr(key).ToString(); }

// A member as a log line names them, until the next fetch brings the whole profile.
Ref<GuildUser> NamedMember(const std::string& membership, const std::string& playerId, const std::string& nick,
                           bool pending) {
  const Ref<GuildUser> member = New<GuildUser>();
  member->objectId = membership;
  member->createdAt = ServerDateTime::FromServerTime(Util::GetServerTime());
  member->TempUser = pending;
  member->Owner = New<UserBase>();
  member->Owner->objectId = playerId;
  member->Owner->Nickname = nick;
  return member;
}

// What a line of the log changed in the player's copy of the guild.
struct GuildChanges {
  bool members = false;
  bool guild = false;
  bool skills = false;  // the guild's skill levels or its bonuses
};

// The guild's skill levels travel as "SkillLevels", the bonuses they feed as fields named for a buff.
bool TouchesSkills(const Dict& changed) {
  for (const auto& [key, value] : changed) {
    if (key.find("Buff") != std::string::npos || key == "SkillLevels") return true;
  }
  return false;
}

GuildChanges ApplyToGuild(GuildInfo& guild, const ChatInfo& log) {
  const Dict& msg = log.Msg;
  const std::string& type = log.Type;
  GuildChanges changes;
  bool& members = changes.members;
  if (type == "JoinGuild" || type == "RequestJoinGuild") {
    guild.RemoveUser(Text(msg, "UserId"));
    guild.Members.Add(
        NamedMember(Text(msg, "GuildUserId"), Text(msg, "UserId"), Text(msg, "Nick"), type == "RequestJoinGuild"));
    members = true;
  } else if (type == "LeaveGuild") {
    guild.RemoveUser(Text(msg, "UserId"));
    members = true;
  } else if (type == "KickGuildUser" || type == "DeleteGuildJoinRequest") {
    guild.RemoveUser(Text(msg, "TargetUserId"));
    members = true;
  } else if (type == "AcceptGuildJoinRequest") {
    guild.RemoveUser(Text(msg, "TargetUserId"));
    guild.Members.Add(
        NamedMember(Text(msg, "TargetGuildUserId"), Text(msg, "TargetUserId"), Text(msg, "TargetNick"), false));
    members = true;
  } else if (type == "ChangeGuildUserRole" || type == "ChangeGuildMaster") {
    const auto role = [](const std::string& text) { return text == "Normal" ? std::string() : text; };
    if (const Ref<GuildUser> target = guild.GetGuildUser(Text(msg, "TargetUserId")))
      target->Role = role(Text(msg, "TargetUserRole"));
    if (const Ref<GuildUser> by = guild.GetGuildUser(Text(msg, "UserId"))) by->Role = role(Text(msg, "UserRole"));
  } else if (type == "FinishGuildQuest") {
    const int quest = msg.GetOr("QuestID").To<int>();
    for (const Ref<GuildQuestInfo>& record : guild.Quests) {
      if (record->QuestID == quest) record->Finished = true;
    }
  }
  if (const Value changed = log.Changes.GetOr("Guild"); changed.IsMap()) {
    Util::CopySameNameValues(changed.AsMap(), guild);
    changes.guild = true;
    changes.skills = TouchesSkills(changed.AsMap());
  }
  for (const char* key : {"GuildUser", "GameUser"}) {
    const Value changed = log.Changes.GetOr(key);
    const Ref<GuildUser> member = guild.GetGuildUser(Text(msg, "UserId"));
    if (!changed.IsMap() || !member) continue;
    if (std::string(key) == "GuildUser") {
      Util::CopySameNameValues(changed.AsMap(), *member);
    } else if (member->Owner) {
      Util::CopySameNameValues(changed.AsMap(), *member->Owner);
    }
    members = true;
  }
  return changes;
}

}  // namespace

bool LiveHubRooms::IsGuildRoomJoined() { return bool(guildRoom_); }

Dict LiveHubRooms::GuildOnlineMembers() {
  Dict online;
  if (!guildRoom_) return online;
  for (const auto& [id, member] : guildRoom_->State<GuildRoomState>()->onlineMembers) online.Set(id, Value(id));
  return online;
}

bool LiveHubRooms::IsOwnGuildRoom() const {
  const Handle<MainMenu> hub = Hub();
  return guildRoom_ && hub && hub->user && hub->user->GuildInfo &&
         hub->user->GuildInfo->objectId == guildRoom_->State<GuildRoomState>()->guildId;
}

void LiveHubRooms::ConnectToGuildRoom(const Ref<UserInfo>& user) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !user) return;
  LeaveGuildRoom();
  LeaveGuildLobbyRoom();
  hub->SetGuildRoomConnection(ChatRoomConnection::Connecting);
  const Weak<LiveHubRooms> self = this;
  user->CallCloudFunction("GetPvPLobbyAddress", {}, [self, user](const CloudResult& result) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (!rooms || !hub) return;
    if (result.failed || !result.reply.Contains("address")) {
      hub->SetGuildRoomConnection(ChatRoomConnection::Failed);
      return Log::Error(result.failed ? result.error : result.ErrNo());
    }
    rooms->JoinGuildLobby(user, result.reply.GetOr("address").ToString(),
                          result.reply.GetOr("scheme", "wss").ToString(), result.reply.GetOr("ticket").ToString());
  });
}

void LiveHubRooms::JoinGuildLobby(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                                  const std::string& ticket) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  if (!user->GuildInfo) return hub->SetGuildRoomConnection(ChatRoomConnection::Failed);
  Log::Info("GuildLobby " + address);
  guildLobbyClient_ = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
  const Dict options{{"guildId", user->GuildInfo->objectId}, {"objectId", user->objectId}, {"ticket", ticket}};
  const Weak<LiveHubRooms> self = this;
  guildLobbyClient_->Join(
      "GuildLobby", options, New<GuildLobbyState>(),
      [self, user, scheme, ticket](const Ref<JoinedRoom>& lobby, const RoomError& error) {
        const Ref<LiveHubRooms> rooms = self.Lock();
        const Handle<MainMenu> hub = Hub();
        if (!rooms || !hub) return;
        if (!lobby) {
          hub->SetGuildRoomConnection(ChatRoomConnection::Failed);
          return Log::Error(error.message);
        }
        rooms->guildLobby_ = lobby;
        lobby->OnMessage("RoomInfo", [self, user, scheme, ticket](const Value& info) {
          const Ref<LiveHubRooms> rooms = self.Lock();
          if (!rooms || !rooms->guildLobby_) return;
          rooms->guildLobby_->Send("Bye");
          rooms->JoinGuildRoom(user, info.Get("address").ToString(), scheme, info.Get("roomId").ToString(), ticket);
          rooms->LeaveGuildLobbyRoom();
        });
        lobby->onLeave = [](int code) {
          const Handle<MainMenu> hub = Hub();
          if (hub && code != static_cast<int>(RoomClose::Normal))
            hub->SetGuildRoomConnection(ChatRoomConnection::Failed);
        };
        lobby->onError = [](int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); };
        lobby->Send("Ready");
      });
}

void LiveHubRooms::JoinGuildRoom(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                                 const std::string& roomId, const std::string& ticket) {
  Log::Info("GuildRoom " + address + " " + roomId);
  guildClient_ = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
  const Dict options{{"gameUserObjId", user->objectId},
                     {"objectId", user->objectId},
                     {"ticket", ticket},
                     {"MSUrl", GameServerClient::Instance().serverURL}};
  const Weak<LiveHubRooms> self = this;
  guildClient_->JoinById(roomId, options, New<GuildRoomState>(),
                         [self](const Ref<JoinedRoom>& room, const RoomError& error) {
                           const Ref<LiveHubRooms> rooms = self.Lock();
                           const Handle<MainMenu> hub = Hub();
                           if (!rooms || !hub) return;
                           if (!room) {
                             hub->SetGuildRoomConnection(ChatRoomConnection::Failed);
                             return Log::Error(error.message);
                           }
                           rooms->OnGuildRoomConnected(room);
                         });
}

void LiveHubRooms::OnGuildRoomConnected(const Ref<JoinedRoom>& room) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  guildRoom_ = room;
  const Weak<LiveHubRooms> self = this;
  room->Sync().onStateChange = [self](bool) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (rooms && hub) hub->GuildRoomStateChange({{"onlineMembers", Value(rooms->GuildOnlineMembers())}});
  };
  room->OnMessage("GuildLog", [self](const Value& body) {
    if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->OnGuildLog(Util::RecordFrom<ChatInfo>(body));
  });
  room->OnMessage("GuildLogs", [self](const Value& body) {
    if (const Ref<LiveHubRooms> rooms = self.Lock(); rooms && body.IsList())
      rooms->OnGuildLogs(body.AsList().Select(Util::RecordFrom<ChatInfo>));
  });
  room->OnMessage("GuildInfoUpdated", [self](const Value& body) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (rooms && hub && rooms->IsOwnGuildRoom() && body.IsMap())
      Util::CopySameNameValues(body.AsMap(), *hub->user->GuildInfo);
  });
  room->OnMessage("QuestInfo", [self](const Value& body) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (!rooms || !hub || !rooms->IsOwnGuildRoom()) return;
    const Ref<GuildQuestInfoChange> change = Util::RecordFrom<GuildQuestInfoChange>(body);
    GuildInfo& guild = *hub->user->GuildInfo;
    Ref<GuildQuestInfo> record = guild.Quests.Find([&](const auto& kept) { return kept->QuestID == change->QuestID; });
    if (!record) {
      record = New<GuildQuestInfo>();
      record->QuestID = change->QuestID;
      guild.Quests.Add(record);
    }
    record->Progress0 = change->Progress0;
    record->Progress1 = change->Progress1;
    record->Progress2 = change->Progress2;
    Dict mine = record->Contribution.GetOr(change->Contributor).IsMap()
                    ? record->Contribution[change->Contributor].AsMap()
                    : Dict{};
    for (const auto& [key, value] : change->ContributorValue) mine.Set(key, value);
    record->Contribution.Set(change->Contributor, mine);
    if (hub->guildRoomCallback && hub->guildRoomCallback->onChangeQuestInfo)
      hub->guildRoomCallback->onChangeQuestInfo(change);
  });
  const Weak<JoinedRoom> weakRoom = room;
  room->onLeave = [weakRoom](int code) {
    const Handle<MainMenu> hub = Hub();
    const Ref<JoinedRoom> left = weakRoom.Lock();
    if (hub && left) hub->OnGuildRoomLeave(code, left->Id(), left->SessionId());
  };
  room->onError = [](int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); };
  if (hub->guildRoomCallback) hub->guildRoomCallback->FirstCall(true, GuildOnlineMembers());
  hub->SetGuildRoomConnection(ChatRoomConnection::Connected);
}

void LiveHubRooms::OnGuildLog(const Ref<ChatInfo>& log) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !IsOwnGuildRoom()) return;
  GuildInfo& guild = *hub->user->GuildInfo;
  const GuildChanges changes = ApplyToGuild(guild, *log);
  if (log->Type == "KickGuildUser" && log->Msg.GetOr("TargetUserId").ToString() == hub->user->objectId) {
    hub->user->GuildInfo = nullptr;
    hub->user->GuildLeaveTime = Util::GetServerTime();
    hub->Toast(ClientUtil::GetLocalStr("TOAST_KICKED_GUILD"));
    LeaveGuildRoom();
    return;
  }
  if (log->Type != "RequestJoinGuild") {
    guild.Logs.Insert(0, log);
    Trimmed(guild.Logs);
    if (hub->guildRoomCallback && hub->guildRoomCallback->onAddChat) hub->guildRoomCallback->onAddChat({log});
  }
  const Ref<RoomCallback> follow = hub->guildRoomCallback;
  if (!follow) return;
  if (changes.members && follow->onUpdateMemberList) follow->onUpdateMemberList();
  if (changes.guild && follow->onUpdateGuildInfo) follow->onUpdateGuildInfo();
  if (changes.skills && follow->onUpdateGuildSkill) follow->onUpdateGuildSkill();
}

void LiveHubRooms::OnGuildLogs(const List<Ref<ChatInfo>>& oldestFirst) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  List<Ref<ChatInfo>> newestFirst = oldestFirst;
  newestFirst.Reverse();
  if (IsOwnGuildRoom()) {
    hub->user->GuildInfo->Logs = newestFirst;
    Trimmed(hub->user->GuildInfo->Logs);
  }
  if (hub->guildRoomCallback && hub->guildRoomCallback->onEnterRoom && guildRoom_)
    hub->guildRoomCallback->onEnterRoom(guildRoom_->State<GuildRoomState>()->guildId, newestFirst);
}

void LiveHubRooms::ReconnectGuildRoom(const std::string& roomId, const std::string& sessionId) {
  Log::Info("Try Reconnect GuildRoom (RoomId: " + roomId + ", SessionId: " + sessionId + ")");
  if (!guildClient_) return;
  const Weak<LiveHubRooms> self = this;
  guildClient_->Reconnect(roomId, sessionId, New<GuildRoomState>(),
                          [self](const Ref<JoinedRoom>& room, const RoomError& error) {
                            const Ref<LiveHubRooms> rooms = self.Lock();
                            const Handle<MainMenu> hub = Hub();
                            if (!rooms || !hub) return;
                            if (room) return rooms->OnGuildRoomConnected(room);
                            Leave(rooms->guildRoom_);
                            Log::Error("Fail Reconnect (" + error.message);
                            rooms->ConnectToGuildRoom(hub->user);
                          });
}

void LiveHubRooms::LeaveGuildLobbyRoom() {
  Leave(guildLobby_);
  guildLobbyClient_ = nullptr;
}

void LiveHubRooms::LeaveGuildRoom() {
  if (guildRoom_) {
    Leave(guildRoom_);
    const Handle<MainMenu> hub = Hub();
    if (hub && hub->guildRoomCallback && hub->guildRoomCallback->onChangeConnectionState)
      hub->guildRoomCallback->onChangeConnectionState(ChatRoomConnection::Failed);
  }
  guildClient_ = nullptr;
}

void LiveHubRooms::SendToGuildRoom(const std::string& type, const Value& body) {
  if (guildRoom_) guildRoom_->Send(type, body);
}
