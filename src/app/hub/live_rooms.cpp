/*
 * Keeps the player's connections to the matchmaking lobby and the chat, and turns what those rooms
 * send into screens, toasts and cached chat lines. Joining takes several steps: a cloud call gives
 * an address and a ticket, a client is made for that address, and the join's answer leads to a
 * handler that stores the room and sets its listeners. A reconnect ends in the same handler.
 * Callbacks hold this object weakly and look the hub up again, so an answer that arrives after
 * either has gone is dropped. The lobby's room and client live in LobbyConnection, where other
 * code can see them.
 */
#include "app/hub/live_rooms.h"

#include "app/hub/main_menu.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/user_info.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/online/pvp/pvp_match_popups.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kArenaLobby = "ArenaLobby";

Handle<MainMenu> Hub() { return MainMenu::Instance; }

std::string CommFail(const std::string& message) {
  return ClientUtil::GetLocalStr("SERVER_COMM_FAIL") + "\n(" + message + ")";
}

// The screen that the hub opened last, or the hub itself.
PopupListener TopListener() {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return nullptr;
  const List<Handle<IPopup>>& open = hub->GetPopups();
  if (!open.Empty()) {
    // A top screen that does not take messages is passed over in favour of the hub, not of the
    // screen beneath it.
    if (const auto listener = open.Last().As<IPopupMsgListener>()) return PopupListener(listener);
  }
  return PopupListener(hub.Get());
}

// The entries of a channel, newest first, no more than the cache keeps.
void Trim(List<Ref<ChatInfo>>& entries) {
  // At least one entry is kept, even if the table says 0. With a limit of 50 and 53 entries, the
  // three from index 50 on go, which are the oldest.
  const int most = std::max(MasterTable::Const()->MaxCachedChatCount, 1);
  if (entries.Count() > most) entries.RemoveRange(most, entries.Count() - most);
}

int64_t Newest(const List<Ref<ChatInfo>>& entries) {
  // An empty list yields the lowest possible stamp, so that a real entry counts as newer.
  int64_t newest = std::numeric_limits<int64_t>::min();
  for (const Ref<ChatInfo>& entry : entries) newest = std::max(newest, entry->TimeStamp);
  return newest;
}

}  // namespace

LiveHubRooms::LiveHubRooms() = default;

LiveHubRooms::~LiveHubRooms() { LeaveAll(); }

void LiveHubRooms::LeaveAll() {
  // Goes through the addresses of the holders, not copies, so that each one is emptied as its room
  // is left.
  for (Ref<JoinedRoom>* held : {&LobbyConnection::lobbyRoom, &chatRoom, &guildLobbyRoom, &guildRoom})
    LeaveQuietly(*held);
  LobbyConnection::lobbyClient = nullptr;
  chatClient = nullptr;
  guildLobbyClient = nullptr;
  guildClient = nullptr;
}

// Leaves a room without any of its callbacks firing here, and tells whether there was one to
// leave. The holder is emptied first, so code that runs during the leave already sees no room.
// Clearing onLeave matters most: for the chat it would report the departure to the hub as if the
// connection had dropped.
bool LiveHubRooms::LeaveQuietly(Ref<JoinedRoom>& held) {
  const Ref<JoinedRoom> room = std::exchange(held, nullptr);
  if (!room) return false;
  room->RemoveAllListeners();
  room->onLeave = nullptr;
  room->onError = nullptr;
  room->Leave(true);
  return true;
}

// The shared first step for a room that shows its connection state on the hub: marks it as
// connecting, fetches the address, then calls `join` with it. The two member pointers say which
// state to set and which join to run.
void LiveHubRooms::AskRoomAddress(const Ref<UserInfo>& user, void (MainMenu::*mark)(ChatRoomConnection), Join join) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !user) return;
  (hub.Get()->*mark)(ChatRoomConnection::Connecting);
  const Weak<LiveHubRooms> self = this;
  user->CallCloudFunction("GetPvPLobbyAddress", {}, [self, user, mark, join](const CloudResult& result) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (!rooms || !hub) return;
    // A reply may succeed as a call and still carry no address; then its own error number is
    // logged instead of the call's error.
    if (result.failed || !result.reply.Contains("address")) {
      (hub.Get()->*mark)(ChatRoomConnection::Failed);
      return Log::Error(result.failed ? result.error : result.ErrNo());
    }
    ((*rooms).*join)(user, result.reply.GetOr("address").ToString(), result.reply.GetOr("scheme", "wss").ToString(),
                     result.reply.GetOr("ticket").ToString());
  });
}

// A room that cannot be taken back is left, and joined again from the start.
void LiveHubRooms::ReconnectRoom(const std::string& what, const Ref<RoomClient>& client, Ref<Object> state,
                                 Ref<JoinedRoom> LiveHubRooms::* held,
                                 void (LiveHubRooms::*connected)(const Ref<JoinedRoom>&), Connect connectAgain,
                                 const std::string& roomId, const std::string& sessionId) {
  Log::Info("Try Reconnect " + what + " (RoomId: " + roomId + ", SessionId: " + sessionId + ")");
  // The client is dropped when the room is left on purpose, so there is nothing to go back to.
  if (!client) return;
  const Weak<LiveHubRooms> self = this;
  client->Reconnect(roomId, sessionId, std::move(state),
                    [self, held, connected, connectAgain](const Ref<JoinedRoom>& room, const RoomError& error) {
                      const Ref<LiveHubRooms> rooms = self.Lock();
                      const Handle<MainMenu> hub = Hub();
                      if (!rooms || !hub) return;
                      // The room handed over here may be a new object, so the handler stores it
                      // and sets all the listeners afresh.
                      if (room) return ((*rooms).*connected)(room);
                      // Empties the holder before starting over, so the dead room is not taken for
                      // a live one while the new join is under way.
                      LeaveQuietly((*rooms).*held);
                      Log::Error("Fail Reconnect (" + error.message);
                      ((*rooms).*connectAgain)(hub->user);
                    });
}

// ---- The lobby ----

bool LiveHubRooms::IsLobbyJoined() { return LobbyConnection::Searching(); }

void LiveHubRooms::SendToLobby(const std::string& message) {
  // Without a lobby room the message is dropped, not queued.
  if (LobbyConnection::lobbyRoom) LobbyConnection::lobbyRoom->Send(message);
}

// Starts a search. The wait box goes up here and has to come down on each way out: on a failed
// reply below, in JoinLobbyRoom when the client is gone, or when the join is answered.
void LiveHubRooms::JoinLobby(const std::string& roomName, float requestKey, int battleSettingIndex, const Dict& param) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !hub->user) return;
  // Kept in members because the room is joined only after two more replies, and the deck and room
  // name are needed again when a match is found.
  lobbyRoomName = roomName;
  lobbyOptions_ = param;
  battleSettingIndex_ = battleSettingIndex;
  hub->WaitBoxOn();
  const Weak<LiveHubRooms> self = this;
  hub->user->CallCloudFunction("GetPvPLobbyAddress", {}, [self](const CloudResult& result) {
    const Ref<LiveHubRooms> rooms = self.Lock();
    const Handle<MainMenu> hub = Hub();
    if (!rooms || !hub) return;
    // A reply without an address is as good as none.
    if (result.failed || !result.reply.Contains("address")) {
      const std::string message = result.failed ? result.error : result.ErrNo();
      hub->Toast(CommFail(message));
      // No room is held yet; this call is for its messages, which tell the listener and the open
      // screens that the search is over.
      rooms->LeaveLobbyRoom(PopupListener(hub.Get()));
      hub->WaitBoxOff();
      return;
    }
    const std::string address = result.reply.GetOr("address").ToString();
    const std::string scheme = result.reply.GetOr("scheme", "wss").ToString();
    const std::string ticket = result.reply.GetOr("ticket").ToString();
    // Stored before the master data is fetched. If the search is cancelled meanwhile,
    // LeaveLobbyRoom clears it, and JoinLobbyRoom takes that as the sign to stop.
    LobbyConnection::lobbyClient = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
    Log::Info("Lobby {0}", address);
    // The update comes before the join because JoinLobbyRoom sends the master table's time stamp,
    // which should be that of the updated data.
    GameServerClient::Instance().FetchUpdatedMasterData(
        [self, ticket] {
          if (const Ref<LiveHubRooms> later = self.Lock()) later->JoinLobbyRoom(ticket);
        },
        hub.Get());
  });
}

void LiveHubRooms::JoinLobbyRoom(const std::string& ticket) {
  const Handle<MainMenu> hub = Hub();
  // An empty client means that the search was given up during the fetch, so only the wait box is
  // left to clear.
  if (!hub || !LobbyConnection::lobbyClient) {
    if (hub) hub->WaitBoxOff();
    return;
  }
  // Works on a copy, so the caller's options stay as they were given. The keys set below win over
  // any of the same name.
  Dict options = lobbyOptions_;
  options.Set("GMVersion", kGMVersion);
  options.Set("masterTableTimeStamp", MasterTable::Instance().TimeStamp.value_or(""));
  options.Set("MSUrl", GameServerClient::Instance().serverURL);
  options.Set("ticket", ticket);
  options.Set("settingIndex", battleSettingIndex_);  // the lobby deals the seed of this deck
  const Weak<LiveHubRooms> self = this;
  LobbyConnection::lobbyClient->JoinOrCreate(
      lobbyRoomName, options, New<LobbyRoomState>(), [self](const Ref<JoinedRoom>& room, const RoomError& error) {
        const Ref<LiveHubRooms> rooms = self.Lock();
        const Handle<MainMenu> hub = Hub();
        if (!rooms || !hub) return;
        // Taken down before the result is looked at, so that success and failure both clear it.
        hub->WaitBoxOff();
        if (!room) {
          hub->Toast(CommFail(error.message));
          rooms->LeaveLobbyRoom(TopListener());
          Log::Error("Joining the lobby failed: {0} ({1})", error.message, error.code);
          return;
        }
        rooms->OnConnected(room);
      });
}

// Takes over a lobby room, whether freshly joined or reconnected, and sets its listeners.
void LiveHubRooms::OnConnected(const Ref<JoinedRoom>& room) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  LobbyConnection::lobbyRoom = room;
  room->KeepWallPace(true);
  const Weak<LiveHubRooms> self = this;
  // Wraps a handler so that it runs only while this object is alive. The room can then keep the
  // handler without keeping the object.
  const auto with = [self](auto act) {
    return [self, act](const Value& body) {
      if (const Ref<LiveHubRooms> rooms = self.Lock()) act(*rooms, body);
    };
  };
  room->OnMessage("Booking", with([](LiveHubRooms& rooms, const Value& body) { rooms.OnBooking(body.ToString()); }));
  room->OnMessage("CancelBooking", with([](LiveHubRooms& rooms, const Value&) { rooms.OnCancelBooking(); }));
  room->OnMessage("RoomInfo", with([](LiveHubRooms& rooms, const Value& body) { rooms.OnRoomInfo(body); }));
  room->onLeave = [self](int code) {
    // Stays set when the room is left on purpose, so OnLobbyLeave has to tell the two cases apart
    // by the code.
    if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->OnLobbyLeave(code);
  };
  room->onError = [](int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); };
  hub->TellOpenScreens(EPopupMsg::LobbyConnected, {});
}

void LiveHubRooms::OnBooking(const std::string& seconds) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  // Text that is not a number, and a negative number, both give a wait of 0.
  const int wait = std::max(0, std::atoi(seconds.c_str()));
  const bool arena = lobbyRoomName == kArenaLobby;
  const Handle<Node> button = arena ? hub->pvpArenaBtn : hub->pvpBtn;
  const std::string mode = arena ? "PvPArena" : "PvP";
  ClientUtil::LoadScene<PvPMatchedPopup>(
      "PvPMatchedPopup", [wait, button, mode](Handle<PvPMatchedPopup> popup) { popup->Init(wait, button, mode); },
      TopListener());
}

void LiveHubRooms::OnCancelBooking() {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  // Closed by name, as no handle to the pop-up was kept; the name must match the one that
  // OnBooking loads.
  hub->ClosePopupsByName("PvPMatchedPopup");
  hub->Toast(ClientUtil::GetLocalStr("PVP_MATCH_OPPONENT_REJECT"), 110, 2);
}

void LiveHubRooms::OnRoomInfo(const Value& body) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !LobbyConnection::lobbyClient) return;
  const Ref<PvPRoomInfo> info = Util::RecordFrom<PvPRoomInfo>(body);
  // The battle room is on the lobby's server, reached the same way.
  const std::string& endPoint = LobbyConnection::lobbyClient->EndPoint();
  info->scheme = endPoint.substr(0, endPoint.find("://"));
  if (Preferences::HasKey("ShowAdForPvP")) Preferences::DeleteKey("ShowAdForPvP");
  // The scene's callback gets copies of the name and the deck, since a new search could change the
  // members before the scene has loaded.
  const std::string room = lobbyRoomName;
  const int deck = battleSettingIndex_;
  const Weak<LiveHubRooms> self = this;
  ClientUtil::LoadScene<PvPScene>(
      "PvPScene",
      [self, info, room, deck](Handle<PvPScene> scene) {
        const Handle<MainMenu> hub = Hub();
        if (!hub) return;
        hub->pvpBattling = true;
        const auto revise = room == kArenaLobby ? CardInfo::StatReviseType::None : CardInfo::StatReviseType::Normal;
        scene->Init(hub->user, deck, revise, info, room == "singleplay", true);
        // The lobby is left only after the scene has been given its room, and even the end of this
        // object does not stop the scene from starting.
        if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->LeaveLobbyRoom(PopupListener(hub.Get()));
      },
      PopupListener(hub.Get()));
}

void LiveHubRooms::OnLobbyLeave(int code) {
  const Handle<MainMenu> hub = Hub();
  if (hub) hub->pvpBattling = false;
  // A normal close is a wanted one and needs no reconnect.
  if (code == RoomProtocol::kNormalClose) return;
  Log::Error("lobbyRoom.OnLeave (Code : {0})", code);
  // The holder still has the dropped room, which supplies the ids for the reconnect. After
  // LeaveLobbyRoom it is empty, so a room left on purpose is not taken back whatever its code.
  if (const Ref<JoinedRoom> room = LobbyConnection::lobbyRoom) ReconnectLobby(room->Id(), room->SessionId());
}

// One try, at once: a lobby that cannot be taken back ends the search.
void LiveHubRooms::ReconnectLobby(const std::string& roomId, const std::string& sessionId) {
  Log::Info("Try Reconnect (RoomId: " + roomId + ", SessionId: " + sessionId + ")");
  if (!LobbyConnection::lobbyClient) return;
  const Weak<LiveHubRooms> self = this;
  LobbyConnection::lobbyClient->Reconnect(roomId, sessionId, New<LobbyRoomState>(),
                                          [self](const Ref<JoinedRoom>& room, const RoomError& error) {
                                            const Ref<LiveHubRooms> rooms = self.Lock();
                                            if (!rooms) return;
                                            // Back to the same handler as a first join, so the
                                            // open screens hear LobbyConnected again.
                                            if (room) return rooms->OnConnected(room);
                                            Log::Error("Fail Reconnect (" + error.message);
                                            rooms->FailLobby(error.message, true);
                                          });
}

// Reports the failure as a box to be confirmed or as a passing toast, then ends the search either
// way.
void LiveHubRooms::FailLobby(const std::string& message, bool box) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  if (box) {
    ClientUtil::ShowPopupBox(CommFail(message), PopupListener(hub.Get()));
  } else {
    hub->Toast(CommFail(message));
  }
  LeaveLobbyRoom(PopupListener(hub.Get()));
}

void LiveHubRooms::LeaveLobbyRoom(const Ref<IPopupMsgListener>& listener) {
  // Emptied before the leave, so that when OnLobbyLeave runs it finds no room to reconnect to.
  if (const Ref<JoinedRoom> room = std::exchange(LobbyConnection::lobbyRoom, nullptr)) {
    // Its messages go unheard from now on; its leave still comes, with the normal close, and ends the battle flag.
    room->RemoveAllListeners();
    room->Leave(true);
  }
  LobbyConnection::lobbyClient = nullptr;
  const Handle<MainMenu> hub = Hub();
  // Both search modes are cancelled, because this method does not know which one the listener is
  // showing. With a null listener the room is left without these two messages.
  if (listener && hub) {
    listener->OnMessage(Ref<IPopup>(), EPopupMsg::PvPSearchOpponentCancel, {"PvP"});
    listener->OnMessage(Ref<IPopup>(), EPopupMsg::PvPSearchOpponentCancel, {"PvPArena"});
  }
  // Sent even if no room was held, so a search that failed before joining also resets the open
  // screens.
  if (hub) hub->TellOpenScreens(EPopupMsg::LobbyDisconnected, {});
}

// ---- The chat ----

bool LiveHubRooms::IsChatRoomJoined() { return bool(chatRoom); }

std::string LiveHubRooms::ChatChannel() const {
  // The saved choice, or the game's language for a player who has not yet joined a channel.
  return Preferences::GetString("CHAT_CHANNEL", Localization::Language());
}

void LiveHubRooms::ConnectToChatRoom(const Ref<UserInfo>& user) {
  if (!Hub() || !user) return;
  // Any earlier room goes first, so two chat rooms are never held at once. If there was one, the
  // chat hears Failed just before AskRoomAddress sets Connecting.
  LeaveChatRoom();
  AskRoomAddress(user, &MainMenu::SetChatRoomConnectionState, &LiveHubRooms::JoinChatRoom);
}

void LiveHubRooms::JoinChatRoom(const Ref<UserInfo>& user, const std::string& address, const std::string& scheme,
                                const std::string& ticket) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  std::string channel = ChatChannel();
  const List<std::string>& channels = hub->channels;
  if (!channels.Contains(channel)) {
    // A channel that is not on offer is replaced: "ChineseSimplified" by "ChineseTraditional" if
    // that is there, anything else by "English".
    channel =
        channel == "ChineseSimplified" && channels.Contains("ChineseTraditional") ? "ChineseTraditional" : "English";
  }
  if (!channels.Contains(channel)) return Log::Error("Not exist channel : " + channel);
  chatClient = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
  const Dict options{{"channel", channel},
                     {"gameUserObjId", user->objectId},
                     {"objectId", user->objectId},
                     {"ticket", ticket},
                     {"MSUrl", GameServerClient::Instance().serverURL}};
  const Weak<LiveHubRooms> self = this;
  chatClient->Join("ChatRoom", options, New<ChatRoomState>(),
                   [self, channel](const Ref<JoinedRoom>& room, const RoomError& error) {
                     const Ref<LiveHubRooms> rooms = self.Lock();
                     const Handle<MainMenu> hub = Hub();
                     if (!rooms || !hub) return;
                     if (!room) {
                       hub->SetChatRoomConnectionState(ChatRoomConnection::Failed);
                       return Log::Error(error.message);
                     }
                     // Saved only once the join has worked, so a channel that could not be joined
                     // is not remembered. A replacement channel is saved in place of the wanted
                     // one.
                     Preferences::SetString("CHAT_CHANNEL", channel);
                     // Reset before the listeners are set, so that only this room's own
                     // ChatRoomInfo can end the wait below.
                     rooms->chatRoomInfoHeard_ = false;
                     rooms->OnConnectedChatRoom(room);
                     // The channel's recent lines follow the join's answer.
                     const Weak<JoinedRoom> joined = room;
                     // The wait is over when the room's info has been heard, and also when this
                     // object is gone or another room has taken this one's place, as the info
                     // would then never count.
                     room->Await([self, joined] {
                       const Ref<LiveHubRooms> owner = self.Lock();
                       return !owner || owner->chatRoom != joined.Lock() || owner->chatRoomInfoHeard_;
                     });
                   });
}

// Takes over a chat room after a join or a reconnect. The chat's callback may be absent, when no
// chat is there to show the state.
void LiveHubRooms::OnConnectedChatRoom(const Ref<JoinedRoom>& room) {
  const Handle<MainMenu> hub = Hub();
  if (!hub) return;
  chatRoom = room;
  const Weak<LiveHubRooms> self = this;
  room->OnMessage("ChatMsg", [self](const Value& body) {
    if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->OnChatMsg(Util::RecordFrom<ChatInfo>(body));
  });
  room->OnMessage("ChatRoomInfo", [self](const Value& body) {
    if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->OnChatRoomInfo(body);
  });
  // A line that the room would not say, for a silence whose end the room has told just before.
  room->OnMessage("ChatRefused", [self](const Value& body) {
    // A refusal is an answer too. Without this, the wait started in SendToChatRoom would go on for
    // a line that will never be said.
    if (const Ref<LiveHubRooms> rooms = self.Lock()) rooms->linesAnswered_ = rooms->linesSaid_;
    const Handle<MainMenu> hub = Hub();
    if (hub) hub->Toast(ChatText::Refusal(body.ToString(), hub->user ? hub->user->ChatSilence : DateTime()), -50);
  });
  room->OnMessage("ChatSilenceUpdated", [](const Value& body) {
    const Handle<MainMenu> hub = Hub();
    if (!hub || !hub->user) return;
    hub->user->ChatSilence = DateTime::Parse(body.ToString());
    hub->Send(EPopupMsg::NewUserInfoReceived);
  });
  // The callback belongs to the room, so a strong reference here would make the room keep itself
  // alive.
  const Weak<JoinedRoom> weakRoom = room;
  room->onLeave = [weakRoom](int code) {
    const Handle<MainMenu> hub = Hub();
    const Ref<JoinedRoom> left = weakRoom.Lock();
    // LeaveQuietly removes this callback, so the hub hears only of leaves that were not asked for
    // here. It gets the ids it needs for ReconnectChatRoom.
    if (hub && left) hub->OnChatRoomLeave(code, left->Id(), left->SessionId());
  };
  room->onError = [](int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); };
  if (hub->chatRoomCallback) hub->chatRoomCallback->FirstCall(true);
  hub->SetChatRoomConnectionState(ChatRoomConnection::Connected);
}

void LiveHubRooms::OnChatMsg(const Ref<ChatInfo>& entry) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !hub->user || !chatRoom) return;
  // The player's own line has come back. It marks all the lines said so far as answered, and does
  // so before the checks below, which may drop the entry.
  if (entry->Msg.GetOr("UserId").ToString() == hub->user->objectId) linesAnswered_ = linesSaid_;
  const std::string channel = chatRoom->State<ChatRoomState>()->channel;
  // The channel is empty until ChatRoomInfo has filled it in, and a line that comes earlier has no
  // list to go to.
  if (channel.empty()) return;
  // The list must exist before the reference to it is taken.
  if (!hub->user->chatInfos.Contains(channel)) hub->user->chatInfos.Set(channel, {});
  List<Ref<ChatInfo>>& entries = hub->user->chatInfos[channel];
  // Relies on the stamps rising within a channel: a line with the same stamp as the newest is
  // dropped too.
  if (!entries.Empty() && Newest(entries) >= entry->TimeStamp) return;  // a repeat, or too late
  entries.Insert(0, entry);
  Trim(entries);
  if (hub->chatRoomCallback && hub->chatRoomCallback->onAddChat) hub->chatRoomCallback->onAddChat({entry});
}

void LiveHubRooms::OnChatRoomInfo(const Value& body) {
  const Handle<MainMenu> hub = Hub();
  if (!hub || !hub->user || !chatRoom) return;
  const Ref<ChatRoomInfo> info = Util::RecordFrom<ChatRoomInfo>(body);
  chatRoomInfoHeard_ = true;
  chatRoom->State<ChatRoomState>()->channel = info->channel;  // the one state that the game writes
  if (!hub->user->chatInfos.Contains(info->channel)) hub->user->chatInfos.Set(info->channel, {});
  List<Ref<ChatInfo>>& entries = hub->user->chatInfos[info->channel];
  // Each entry goes to the front, so the recent lines have to run from oldest to newest. If the
  // cache ends at 7 and the room sends 5, 7 and 9, only 9 is added; sent the other way round, 9
  // would go in first and shut out any other new line.
  for (const Ref<ChatInfo>& entry : info->recentChats) {
    if (entries.Empty() || entry->TimeStamp > Newest(entries)) entries.Insert(0, entry);
  }
  // Trimmed after the merge, so the chat is given no more than the cache keeps.
  Trim(entries);
  if (hub->chatRoomCallback && hub->chatRoomCallback->onEnterRoom)
    hub->chatRoomCallback->onEnterRoom(info->channel, entries);
}

void LiveHubRooms::ReconnectChatRoom(const std::string& roomId, const std::string& sessionId) {
  ReconnectRoom("ChatRoom", chatClient, New<ChatRoomState>(), &LiveHubRooms::chatRoom,
                &LiveHubRooms::OnConnectedChatRoom, &LiveHubRooms::ConnectToChatRoom, roomId, sessionId);
}

void LiveHubRooms::LeaveChatRoom() {
  // The chat is told only if a room was really left, so calling this twice, or before any join,
  // reports nothing.
  if (LeaveQuietly(chatRoom)) {
    const Handle<MainMenu> hub = Hub();
    if (hub && hub->chatRoomCallback && hub->chatRoomCallback->onChangeConnectionState)
      hub->chatRoomCallback->onChangeConnectionState(ChatRoomConnection::Failed);
  }
  // Dropped even when no room was held, which also turns a later ReconnectChatRoom into a no-op.
  chatClient = nullptr;
}

// A line goes to the room to be vetted and comes back said to everyone, the player too, or refused.
void LiveHubRooms::SendToChatRoom(const std::string& type, const Value& body) {
  if (!chatRoom) return;
  // Only chat lines are tracked to their answer; other messages are sent and forgotten.
  if (type != "ChatMsg") {
    chatRoom->Send(type, body);
    return;
  }
  // Numbers the lines in the order they are said. After four lines this one is the fifth, and its
  // wait ends once linesAnswered_ reaches 5, through its echo in OnChatMsg or a refusal.
  const int64_t line = ++linesSaid_;
  const Weak<LiveHubRooms> self = this;
  chatRoom->Ask(type, body, [self, line] {
    const Ref<LiveHubRooms> rooms = self.Lock();
    return !rooms || rooms->linesAnswered_ >= line;
  });
}
