#include "app/hub/main_menu.h"
#include "data/client/backend_client.h"
#include "data/client/game_server_client.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kRejoinSeconds = 1;

HubRooms* installedRooms = nullptr;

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
  HubRooms* rooms = HubRooms::Get();
  if (!rooms || code == static_cast<int>(RoomClose::Kicked)) return;
  if (code == static_cast<int>(RoomClose::Normal)) {
    After(kRejoinSeconds, [this] {
      if (HubRooms* later = HubRooms::Get()) later->ConnectToChatRoom(user);
    });
    return;
  }
  Log::Error("chatRoom.OnLeave (Code : {0})", code);
  rooms->ReconnectChatRoom(roomId, sessionId);
}

void MainMenu::OnGuildRoomLeave(int code, const std::string& roomId, const std::string& sessionId) {
  HubRooms* rooms = HubRooms::Get();
  if (!rooms || code == static_cast<int>(RoomClose::Kicked)) return;
  if (code == static_cast<int>(RoomClose::Normal)) {
    After(kRejoinSeconds, [this] {
      if (HubRooms* later = HubRooms::Get()) later->ConnectToGuildRoom(user);
    });
    return;
  }
  Log::Error("guildRoom.OnLeave (Code : {0})", code);
  rooms->ReconnectGuildRoom(roomId, sessionId);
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

void MainMenu::SetChatRoomConnection(ChatRoomConnection state) {
  chatRoomConnection = state;
  if (chatRoomCallback && chatRoomCallback->onChangeConnectionState) chatRoomCallback->onChangeConnectionState(state);
}

void MainMenu::SetGuildRoomConnection(ChatRoomConnection state) {
  guildRoomConnection = state;
  if (guildRoomCallback && guildRoomCallback->onChangeConnectionState)
    guildRoomCallback->onChangeConnectionState(state);
}
