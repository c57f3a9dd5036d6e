#include "core/server_clock.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_log_row.h"
#include "features/guild/guild_profiles.h"
#include "features/guild/guild_room_view.h"
#include "features/meta/social/chat/chat_rows.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

// The guild home's column: the log with the chat input, the connection to the guild's room and who is online there.

void GuildHome::InitLog() {
  if (context) {
    context->Show(false);
    context->onClose = BindWeak([this] { OnContextClosed(); });
    scrollView->onDragStarted.Add(BindWeak([this] { HideContextMenu(); }));
  }
  OnChangeChat();
  UpdateConnection(ChatRoomConnection::Connecting);
  UpdateOnlineMembers({});
  AddGuildLog(user->GuildInfo->Logs, false);
  FollowTheRoom();
  if (GetNode()->IsActiveInScene()) RestartRoutine(RefreshLogTimes(), "RefreshLogTimes");
}

// The hub keeps one set of these: the last screen that gave it one is told.
void GuildHome::FollowTheRoom() {
  const Ref<GuildRoomCallback> follow = New<GuildRoomCallback>();
  follow->onChangeConnectionState = BindWeak([this](ChatRoomConnection state) { UpdateConnection(state); });
  follow->onChangeOnlineMemberList = BindWeak([this](Dict online) { UpdateOnlineMembers(online); });
  follow->onAddChat = BindWeak([this](List<Ref<ChatInfo>> entries, bool append) { AddGuildLog(entries, append); });
  follow->onDeleteChat = BindWeak([this](List<Ref<ChatInfo>> entries) { DeleteGuildLog(entries); });
  // The room may seat a new member before the line of their joining has come.
  follow->onUpdateMemberList = BindWeak([this] {
    UpdateGuildInfo();
    UpdateOnlineMembers(online_);
    RefreshChildren({"GuildInfoPopup", "GuildMembers"});
  });
  follow->onUpdateGuildInfo = BindWeak([this] {
    UpdateGuildInfo();
    RefreshChildren({"GuildInfoPopup", "GuildSupplyPopup", "GuildMembers"});
  });
  follow->onUpdateGuildSkill = BindWeak([this] {
    RefreshChildren({"GuildSkillPopup"});
    UpdateNoti();
  });
  follow->onChangeQuestInfo = BindWeak([this](Ref<GuildQuestInfoChange> change) { OnQuestChange(change); });
  SendToFather(EPopupMsg::RegistGuildRoomCallback, {Value(follow)});
}

void GuildHome::OnDestroy() {
  SendToFather(EPopupMsg::UnregistGuildRoomCallback);
  GameModMenu::OnDestroy();
}

void GuildHome::OnEnable() {
  GameModMenu::OnEnable();
  if (!user) return;
  StartRoutine(RefreshLogTimes(), "RefreshLogTimes");
  // A countdown whose moment has passed ends at once.
  RestartRoutine(UpdateGuildBattleTimer(), "UpdateGuildBattleTimer");
}

void GuildHome::OnChangeChat() { sendChatBtn->SetInteractable(!chatInput->GetText().empty()); }

void GuildHome::OnSummitChat() {
  const std::string text = chatInput->GetText();
  if (Text::Trim(text).empty()) return;
  if (connecting->IsActive())
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("GUILD_SERVER_DISCONNECTING")});
  SendToFather(EPopupMsg::SendToGuildRoom, {"GuildChat", text});
  chatInput->SetText("");
  OnChangeChat();
  scrollView->SpringTo({}, 20);
}

void GuildHome::ConnectToGuildRoom() {
  connectBtn->SetInteractable(false);
  SendToFather(EPopupMsg::ConnectToGuildRoom);
}

void GuildHome::UpdateConnection(ChatRoomConnection state) {
  GuildRoomView::ShowConnection(state, connectBtn, disconnected, connecting);
}

void GuildHome::UpdateOnlineMembers(const Dict& online) {
  online_ = online;
  GuildRoomView::ShowOnline(user ? user->GuildInfo.Get() : nullptr, online, onlineMembers, onlineMemberTooltip);
}

void GuildHome::AddGuildLog(const List<Ref<ChatInfo>>& entries, bool append) {
  if (append && context && context->GetNode()->IsActive()) return reserveChatInfos.AddRange(entries);
  if (append) {
    for (const Ref<ChatInfo>& entry : entries) guildLogList->Insert(Value(entry), 0, user);
    guildLogList->RePositionGrid();
  } else {
    guildLogList->Apply(entries, user, this);
  }
  // Lines shown here count as read in the hub's chat.
  if (GuildRoomView::MarkSeen(entries)) SendToFather(EPopupMsg::UpdateGuildNoti);
}

Routine GuildHome::RefreshLogTimes() {
  while (!user) co_await NextFrame();
  co_await GuildRoomView::KeepTimesFresh(guildLogList);
}

void GuildHome::DeleteGuildLog(const List<Ref<ChatInfo>>& entries) { GuildRoomView::HideLines(guildLogList, entries); }

// ---- The menu over a line of the log ----

void GuildHome::OnChatItemClick(const Handle<UIListItemGuildLog>& row) {
  if (!context || !row || !row->data || row->data->Msg.GetOr("UserId").ToString().empty()) return;
  if (row == selectedItem) {
    selectedItem = {};
    return HideContextMenu();
  }
  selectedItem = row;
  // On the line's place, then 100 to the left and 10 up in the menu's parent's space.
  const Handle<Node> menu = context->GetNode();
  menu->SetWorldPosition(row->GetNode()->WorldPosition());
  menu->SetLocalPosition(menu->LocalPosition() + Vec3{-100, 10, 0});
  context->Show(false);
  // A line that names nobody leaves the menu hidden and the field open, as there is no close to give it back.
  if (!context->Apply(row)) return;
  context->Show(true);
  SetInputCollider(false);
}

void GuildHome::SetInputCollider(bool on) {
  if (!chatInputCollider) chatInputCollider = chatInput->Face();
  chatInputCollider->touchable = on ? std::optional<bool>() : false;
}

void GuildHome::HideContextMenu() {
  if (context && context->GetNode()->IsActive()) context->Show(false);
}

void GuildHome::OnContextClosed() {
  if (!reserveChatInfos.Empty()) AddGuildLog(std::exchange(reserveChatInfos, {}), true);
  SetInputCollider(user && user->ChatSilence < Util::GetServerTime());
  if (!GetNode()->IsActiveInScene()) return;
  RestartRoutine(ClearSelectionOnRelease(), "ClearSelection");
}

Routine GuildHome::ClearSelectionOnRelease() {
  while (Input::IsDown()) co_await NextFrame();
  if (!context->GetNode()->IsActive()) selectedItem = {};
}

// A member whose profile the guild record has not brought yet is asked of the server like anyone else.
void GuildHome::ShowProfile() {
  if (!selectedItem || !selectedItem->data) return;
  const std::string id = selectedItem->data->Msg.GetOr("UserId").ToString();
  if (id.empty()) return;
  const Handle<GuildHome> self = this;
  GuildProfiles::Show(
      user, id, true, userProfileInfos, this,
      [self](EPopupMsg msg, List<Value> param) {
        if (self) self->Send(msg, param);
      },
      [self] {
        if (!self) return;
        self->selectedItem = {};
        self->HideContextMenu();
      });
}
