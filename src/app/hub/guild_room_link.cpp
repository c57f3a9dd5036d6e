/*
 * Runs as a chain of callbacks. ConnectToGuildRoom asks for an address, JoinGuildLobby joins the
 * lobby and asks "Ready", the "RoomInfo" answer starts JoinGuildRoom, and OnConnectedGuildRoom
 * ties the room's messages to the hub. The ticket and scheme of the first step are carried through
 * to the last. guildLobbyRoom and guildRoom hold the rooms in use, and later steps check them. As
 * answers can come after their owner has gone, the handlers hold weak references and look the hub
 * up afresh.
 */
#include "app/hub/live_rooms.h"
#include "app/hub/main_menu.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/meta/social/chat/chat_rows.h"

// The hub's way into the guild's room: the address and a pass from the backend, the guild lobby that names the room,
// and the room itself, whose log lines keep the player's copy of the guild up to date.

namespace {

Handle<MainMenu> Hub() { return MainMenu::Instance; }

}  // namespace

bool LiveHubRooms::IsGuildRoomJoined() { return bool(guildRoom); }

// Maps each member's id to itself, so the keys alone tell who is online; without a room the map is
// empty.
Dict LiveHubRooms::GuildOnlineMembers() {
  Dict online;
  if (!guildRoom) return online;
  for (const auto& [id, member] : guildRoom->State<GuildRoomState>()->onlineMembers) online.Set(id, Value(id));
  return online;
}

// Compares the room's guild with the guild the player is in now, so it turns false when the two
// part while the room is still open. A missing room, hub, user or guild also gives false.
bool LiveHubRooms::IsOwnGuildRoom() const {
  const Handle<MainMenu> hub = Hub();
  return guildRoom && hub && hub->user && hub->user->GuildInfo &&
         hub->user->GuildInfo->objectId == guildRoom->State<GuildRoomState>()->guildId;
}

// Both rooms are left before a new address is asked for, so a repeated call does not build on an
// earlier connection. JoinGuildLobby is handed over as the step that takes the address, scheme and
// ticket.
void LiveHubRooms::ConnectToGuildRoom(const Ref<UserInfo>& user) {
  if (!Hub() || !user) return;
  LeaveGuildRoom();
  LeaveGuildLobbyRoom();
  AskRoomAddress(user, &MainMenu::SetGuildRoomConnectionState, &LiveHubRooms::JoinGuildLobby);
}

void LiveHubRooms::JoinGuildLobby(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                                  const std::string& ticket) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  // The options below read the guild's id through GuildInfo, so a player without one must stop
  // here, and the hub is told that the connection failed.
  if (!user->GuildInfo) {
    hub->SetGuildRoomConnectionState(ChatRoomConnection::Failed);
    return Log::Warning("The guild lobby takes no player without a guild");
  }
  Log::Info("GuildLobby " + address);
  LeaveGuildLobbyRoom();  // a lobby joined or being joined before is of no more use
  guildLobbyClient = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
  const Dict options{{"guildId", user->GuildInfo->objectId}, {"objectId", user->objectId}, {"ticket", ticket}};
  const Weak<LiveHubRooms> self = this;
  // The lobby's handlers outlive this call: they hold the player weakly, as the hub holds the player.
  const Weak<UserInfo> player = user;
  guildLobbyClient->Join("GuildLobby", options, New<GuildLobbyState>(),
                         [self, player, scheme, ticket](const Ref<JoinedRoom>& lobby, const RoomError& error) {
                           // If this object or the hub has gone while the join was under way, the
                           // result is dropped without a word.
                           const Ref<LiveHubRooms> rooms = self.Lock();
                           const Handle<MainMenu> hub = Hub();
                           if (!rooms || !hub) return;
                           if (!lobby) {
                             hub->SetGuildRoomConnectionState(ChatRoomConnection::Failed);
                             return Log::Error(error.message);
                           }
                           // The "RoomInfo" handler is set in here, before "Ready" is asked, so
                           // the answer cannot come ahead of it.
                           rooms->OnConnectedGuildLobbyRoom(player, lobby, scheme, ticket);
                           // The lobby answers with the room's address, and is left as the room is joined.
                           const Weak<JoinedRoom> asked = lobby;
                           // The condition turns true once this object has gone or another lobby
                           // has taken the place of the one asked.
                           lobby->Ask("Ready", {}, [self, asked] {
                             const Ref<LiveHubRooms> owner = self.Lock();
                             return !owner || owner->guildLobbyRoom != asked.Lock();
                           });
                         });
}

// The lobby only says where the guild's room is: the room is joined, and the lobby left.
void LiveHubRooms::OnConnectedGuildLobbyRoom(const Weak<UserInfo>& player, const Ref<JoinedRoom>& lobby,
                                             const std::string& scheme, const std::string& ticket) {
  guildLobbyRoom = lobby;
  const Weak<LiveHubRooms> self = this;
  lobby->OnMessage("RoomInfo", [self, player, scheme, ticket](const Value& body) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Ref<UserInfo> user = player.Lock();
    // The player is held weakly and may have gone since the join; without the player, or a lobby
    // still held to send through, the answer is of no use.
    if (!rooms || !rooms->guildLobbyRoom || !user) return;
    const Ref<GuildRoomInfo> info = Util::RecordFrom<GuildRoomInfo>(body);
    // The goodbye needs the lobby, so it goes first. JoinGuildRoom only starts the join, and the
    // lobby is left without waiting for its outcome. Leaving comes last, as nothing after it needs
    // the lobby.
    rooms->guildLobbyRoom->Send("Bye");
    rooms->JoinGuildRoom(user, info->address, scheme, info->roomId, ticket);
    rooms->LeaveGuildLobbyRoom();
  });
  // Both handlers are set without an object, so they must stay static and reach the hub through
  // Hub().
  lobby->onLeave = &LiveHubRooms::OnGuildLobbyRoomLeave;
  lobby->onError = &LiveHubRooms::OnGuildRoomError;
}

// A lobby that closes before it has said where the room is leaves the guild's screens without a room.
void LiveHubRooms::OnGuildLobbyRoomLeave(int code) {
  const Handle<MainMenu> hub = Hub();
  // A normal close changes nothing here, since the state then depends on the room's own join.
  if (hub && code != static_cast<int>(RoomClose::Normal)) hub->SetGuildRoomConnectionState(ChatRoomConnection::Failed);
}

// Serves the lobby and the room alike. It only logs: the connection state is left as it was.
void LiveHubRooms::OnGuildRoomError(int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); }

// Joins by id the room that the lobby named. guildRoom is set only once the join succeeds; a
// failed join changes the hub's state and leaves guildRoom alone.
void LiveHubRooms::JoinGuildRoom(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                                 const std::string& roomId, const std::string& ticket) {
  Log::Info("GuildRoom " + address + " " + roomId);
  // Kept as a field because ReconnectGuildRoom hands this same client on.
  guildClient = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
  const Dict options{{"gameUserObjId", user->objectId},
                     {"objectId", user->objectId},
                     {"ticket", ticket},
                     {"MSUrl", GameServerClient::Instance().serverURL}};
  const Weak<LiveHubRooms> self = this;
  guildClient->JoinById(roomId, options, New<GuildRoomState>(),
                        [self](const Ref<JoinedRoom>& room, const RoomError& error) {
                          const Ref<LiveHubRooms> rooms = self.Lock();
                          const Handle<MainMenu> hub = Hub();
                          if (!rooms || !hub) return;
                          if (!room) {
                            hub->SetGuildRoomConnectionState(ChatRoomConnection::Failed);
                            return Log::Error(error.message);
                          }
                          rooms->OnConnectedGuildRoom(room);
                        });
}

// Also given to ReconnectRoom, so whatever a room needs after a reconnect has to be set up here as
// well.
void LiveHubRooms::OnConnectedGuildRoom(const Ref<JoinedRoom>& room) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  // Set before the handlers and the first callback, because GuildOnlineMembers and IsOwnGuildRoom
  // read it.
  guildRoom = room;
  const Weak<LiveHubRooms> self = this;
  // The panels hear of the members online as a map of their ids.
  room->Sync().onFieldChanges = [self](const List<std::pair<std::string, Value>>& fields) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (!rooms || !hub) return;
    Dict changes;
    // The value that came with "onlineMembers" is passed over for a map built from the room's
    // current state: members a and b give {a: a, b: b}. Other fields go on as they came.
    for (const auto& [field, value] : fields)
      changes.Set(field, field == "onlineMembers" ? Value(rooms->GuildOnlineMembers()) : value);
    hub->GuildRoomStateChange(changes);
  };
  room->OnMessage("GuildLog", [self](const Value& body) {
    if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->OnGuildLog(Util::RecordFrom<ChatInfo>(body));
  });
  room->OnMessage("GuildLogs", [self](const Value& body) {
    // A body that is not a list is ignored.
    if (const Ref<LiveHubRooms> rooms = self.Lock(); rooms && body.IsList())
      rooms->OnGuildLogs(body.AsList().Select(Util::RecordFrom<ChatInfo>));
  });
  room->OnMessage("GuildInfoUpdated", [self](const Value& body) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    // The values are written into the record the player already has, so code that refers to that
    // GuildInfo sees them without being handed a new one.
    if (rooms && hub && hub->user && hub->user->GuildInfo && body.IsMap())
      Util::CopySameNameValues(body.AsMap(), *hub->user->GuildInfo);
  });
  room->OnMessage("QuestInfo", [self](const Value& body) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    // Quest news is dropped when the room is not that of the player's present guild.
    if (rooms && hub && rooms->IsOwnGuildRoom()) hub->OnGuildQuestInfo(Util::RecordFrom<GuildQuestInfoChange>(body));
  });
  // A line that the guild's room would not keep (a silence, or a member no longer): the speaker is told why, in the
  // words of the world chat's refusal, as the line has already left the field.
  room->OnMessage("ChatRefused", [](const Value& body) {
    const Handle<MainMenu> hub = Hub();
    if (hub) hub->Toast(ChatText::Refusal(body.ToString(), hub->user ? hub->user->ChatSilence : DateTime()), -50);
  });
  // The room holds this callback, so a strong reference to the room inside it would keep the room
  // alive for good.
  const Weak<JoinedRoom> weakRoom = room;
  room->onLeave = [weakRoom](int code) {
    const Handle<MainMenu> hub = Hub();
    const Ref<JoinedRoom> left = weakRoom.Lock();
    // The hub gets the room's id and session id, the pair that ReconnectGuildRoom takes.
    if (hub && left) hub->OnGuildRoomLeave(code, left->Id(), left->SessionId());
  };
  room->onError = &LiveHubRooms::OnGuildRoomError;
  // The listener gets the members online before the hub is told of the connection, so they are
  // there when the state turns to Connected.
  if (hub->guildRoomCallback) hub->guildRoomCallback->FirstCall(true, GuildOnlineMembers());
  hub->SetGuildRoomConnectionState(ChatRoomConnection::Connected);
}

// A single line is dropped when the room belongs to another guild, whereas OnGuildLogs passes its
// lines on with a flag that says so.
void LiveHubRooms::OnGuildLog(const Ref<ChatInfo>& log) {
  const Handle<MainMenu> hub = Hub();
  if (hub && IsOwnGuildRoom()) hub->OnGuildLog(log);
}

void LiveHubRooms::OnGuildLogs(const List<Ref<ChatInfo>>& oldestFirst) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !guildRoom) return;
  List<Ref<ChatInfo>> newestFirst = oldestFirst;
  newestFirst.Reverse();
  hub->OnGuildLogs(newestFirst, IsOwnGuildRoom());
}

// Hands over the set-up that a first join runs and the full connect from the start, with a fresh
// state object for the room to fill.
void LiveHubRooms::ReconnectGuildRoom(const std::string& roomId, const std::string& sessionId) {
  ReconnectRoom("GuildRoom", guildClient, New<GuildRoomState>(), &LiveHubRooms::guildRoom,
                &LiveHubRooms::OnConnectedGuildRoom, &LiveHubRooms::ConnectToGuildRoom, roomId, sessionId);
}

void LiveHubRooms::LeaveGuildLobbyRoom() {
  LeaveQuietly(guildLobbyRoom);
  guildLobbyClient = nullptr;
}

void LiveHubRooms::LeaveGuildRoom() {
  // The listener hears of a lost connection only if LeaveQuietly returns true; the client is
  // dropped either way. The news goes straight to the callback, not through
  // SetGuildRoomConnectionState.
  if (LeaveQuietly(guildRoom)) {
    const Handle<MainMenu> hub = Hub();
    if (hub && hub->guildRoomCallback && hub->guildRoomCallback->onChangeConnectionState)
      hub->guildRoomCallback->onChangeConnectionState(ChatRoomConnection::Failed);
  }
  guildClient = nullptr;
}

void LiveHubRooms::SendToGuildRoom(const std::string& type, const Value& body) {
  // Without a room the message is dropped, and the caller gets no sign of it.
  if (guildRoom) guildRoom->Send(type, body);
}
