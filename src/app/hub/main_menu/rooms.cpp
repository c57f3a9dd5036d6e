#include "app/hub/main_menu.h"
#include "data/client/backend_client.h"
#include "data/client/game_server_client.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kRejoinSeconds = 1;

HubRooms* installedRooms = nullptr;

// A room that ended is joined again: after a normal end a moment later and anew, after a fault at once in the same
// room and session, which is logged; never after a kick.
void RejoinRoom(MainMenu& hub, int code, const char* room, void (HubRooms::*connect)(const Ref<UserInfo>&),
                void (HubRooms::*reconnect)(const std::string&, const std::string&), const std::string& roomId,
                const std::string& sessionId) {
  HubRooms* rooms = HubRooms::Get();
  if (!rooms || code == static_cast<int>(RoomClose::Kicked)) return;
  if (code == static_cast<int>(RoomClose::Normal)) {
    hub.After(kRejoinSeconds, [&hub, connect] {
      if (HubRooms* later = HubRooms::Get()) (later->*connect)(hub.user);
    });
    return;
  }
  Log::Error("{0}.OnLeave (Code : {1})", room, code);
  (rooms->*reconnect)(roomId, sessionId);
}

}  // namespace

HubRooms* HubRooms::Get() { return installedRooms; }
void HubRooms::Install(HubRooms* rooms) { installedRooms = rooms; }

// The chat room is joined once its channels are known.
void MainMenu::ConnectRooms() {
  GetChannelList(BindWeak([this] {
    if (HubRooms* rooms = HubRooms::Get()) rooms->ConnectToChatRoom(user);
  }));
  if (HubRooms* rooms = HubRooms::Get(); rooms && user->GuildInfo) rooms->ConnectToGuildRoom(user);
}

// Without an answer the channels stay as they were, and the room is joined all the same.
void MainMenu::GetChannelList(Callback onFinish) {
  const Ref<BackendClient> backend = GameServerClient::Instance().backendClient;
  if (!backend) return onFinish();
  backend->FetchConfig(BindWeak([this, onFinish](const BackendAnswer& answer) {
    if (!answer.failed && answer.result.IsMap() && answer.result.Contains("ChatRoomChannels")) {
      const Value& listed = answer.result["ChatRoomChannels"];
      if (listed.IsList()) channels = listed.AsList().Select([](const Value& channel) { return channel.ToString(); });
    }
    onFinish();
  }));
}

void MainMenu::OnChatRoomLeave(int code, const std::string& roomId, const std::string& sessionId) {
  RejoinRoom(*this, code, "chatRoom", &HubRooms::ConnectToChatRoom, &HubRooms::ReconnectChatRoom, roomId, sessionId);
}

void MainMenu::OnGuildRoomLeave(int code, const std::string& roomId, const std::string& sessionId) {
  RejoinRoom(*this, code, "guildRoom", &HubRooms::ConnectToGuildRoom, &HubRooms::ReconnectGuildRoom, roomId, sessionId);
}

// The members keep the order of the room's map.
void MainMenu::GuildRoomStateChange(const Dict& changes) {
  const Value* members = changes.Find("onlineMembers");
  if (!members) return;
  const Dict online = members->AsMap();
  if (guildRoomCallback && guildRoomCallback->onChangeOnlineMemberList)
    guildRoomCallback->onChangeOnlineMemberList(online);
  guildOnlineMembers = online.Keys();
}

void MainMenu::SetChatRoomConnectionState(ChatRoomConnection state) {
  chatRoomConnection = state;
  if (chatRoomCallback && chatRoomCallback->onChangeConnectionState) chatRoomCallback->onChangeConnectionState(state);
}

void MainMenu::SetGuildRoomConnectionState(ChatRoomConnection state) {
  guildRoomConnection = state;
  if (guildRoomCallback && guildRoomCallback->onChangeConnectionState)
    guildRoomCallback->onChangeConnectionState(state);
}
