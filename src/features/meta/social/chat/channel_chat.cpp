/*
 * Runs the chat tab: it takes rooms and lines through callbacks registered with the listener,
 * draws them in a list, sends what is typed and handles the menu over a line. Init comes first, as
 * it sets the player and the listener; OnOpen then swaps the balloon callback for the full one,
 * and OnClose swaps it back. While the menu is open, new lines wait in reserveChatInfos and the
 * input is locked. The silence routine locks the same input, so each side checks the other's
 * condition before opening it.
 */
#include "features/meta/social/chat/channel_chat.h"

#include "core/client_util.h"
#include "core/forbidden_words.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/meta/social/chat/chat_moderation.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/meta/social/chat/select_chat_channel.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kAlarmKey = "CHAT_ALARM";
constexpr const char* kChannelKey = "CHAT_CHANNEL";
constexpr float kToastY = -50;

// Lines made here, such as the channel notice, carry no UserId. They give an empty string, which
// the callers take as a line that nobody spoke.
std::string UserIdOf(const ChatInfo& line) {
  return line.Msg.Contains("UserId") ? line.Msg["UserId"].ToString() : std::string();
}

}  // namespace

void ChannelChat::OnCreate() {
  userProfileInfos = std::make_shared<Map<std::string, Ref<UserProfileCache>>>();
  // Scrolling would move the line away from under its menu, so a drag closes the menu.
  scrollView->onDragStarted.Add(BindWeak([this] { HideContext(); }));
  context->Show(false);
}

void ChannelChat::Init(const Ref<UserInfo>& player, const PopupListener& menu) {
  user = player;
  listener = menu;
  // Balloons are on until the player turns them off: a missing setting reads as 1.
  const bool alarm = Preferences::GetInt(kAlarmKey, 1) != 0;
  chatAlarmOn->SetActive(alarm);
  chatAlarmOff->SetActive(!alarm);
  Register(false);
  context->onClose = BindWeak([this] { OnContextClosed(); });
}

void ChannelChat::Send(EPopupMsg msg, const List<Value>& param) {
  if (listener) listener->OnMessage(Ref<IPopup>(), msg, param);
}

// The hub keeps one receiver: all of it while the tab is shown, and the balloon only while it is not.
void ChannelChat::Register(bool full) {
  const auto callback = New<ChatRoomCallback>();
  if (full) {
    callback->onChangeConnectionState = BindWeak([this](ChatRoomConnection state) { UpdateConnection(state); });
    callback->onAddChat = BindWeak([this](List<Ref<ChatInfo>> lines) { AddChatMsg(lines); });
  } else {
    callback->onAddChat = BindWeak([this](List<Ref<ChatInfo>> lines) { AddChatBalloon(lines); });
  }
  // Entering a room is handled in both modes, so the channel's name and lines are kept up to date
  // while the tab is hidden.
  callback->onEnterRoom =
      BindWeak([this](std::string channel, List<Ref<ChatInfo>> lines) { SetRoomInfo(channel, lines); });
  Send(EPopupMsg::RegistChatRoomCallback, {callback});
}

void ChannelChat::OnEnable() {
  // The node can be enabled before Init has given a player. The routines are restarted by name, so
  // enabling the tab again does not leave two of each running.
  if (!user) return;
  RestartRoutine(UpdateTimeChatSilence(), "UpdateTimeChatSilence");
  RestartRoutine(UpdateTime(), "UpdateTime");
}

void ChannelChat::OnOpen() {
  OnChangeChat();
  UpdateConnection(ChatRoomConnection::Connecting);
  // The room may have been entered before the tab was opened, so its lines are drawn from the
  // player's cache.
  if (!curChannel.empty() && user->chatInfos.Contains(curChannel)) {
    UpdateChatList();
    // The exchange tests and sets the flag in one step. It is shared with SetRoomInfo, so
    // whichever comes first adds the policy line and the other leaves it out.
    if (!std::exchange(addNotice, true)) AddChatSystemPolicy();
  }
  Register(true);
  if (GetNode()->IsActiveInScene()) OnEnable();
  pace->fastChatPoint = 0;
}

void ChannelChat::OnClose() {
  HideContext();
  Register(false);
}

void ChannelChat::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  if (!GetNode()->IsActiveInScene()) return;
  // The new data may carry another end of the silence, so the countdown starts over from it.
  RestartRoutine(UpdateTimeChatSilence(), "UpdateTimeChatSilence");
}

// ---- Connection and rooms ----

void ChannelChat::UpdateConnection(ChatRoomConnection state) {
  connectBtn->SetInteractable(state == ChatRoomConnection::Failed);
  disconnected->SetActive(state == ChatRoomConnection::Failed);
  connecting->SetActive(state == ChatRoomConnection::Connecting);
}

void ChannelChat::ConnectToRoom() {
  // Locked at once so that a second press cannot ask again. UpdateConnection unlocks the button if
  // the attempt fails.
  connectBtn->SetInteractable(false);
  Send(EPopupMsg::ConnectToChatRoom);
}

void ChannelChat::SetRoomInfo(const std::string& channel, const List<Ref<ChatInfo>>& lines) {
  // Compared before curChannel is overwritten below. Entering another channel adds a line that
  // names it, while coming back to the same one, as after a reconnection, does not.
  const bool changed = curChannel != channel;
  chatList->Apply(ExceptBanUserChat(lines, user));
  curChannel = channel;
  SetChannelName(channel);
  if (changed) {
    const auto entered = New<ChatInfo>();
    entered->Type = "EnterChannel";
    entered->Msg.Set("Channel", channel);
    AddChatMsg({entered});
  } else if (!std::exchange(addNotice, true)) {
    AddChatSystemPolicy();
  }
}

void ChannelChat::OnLocalize() {
  if (!curChannel.empty()) SetChannelName(curChannel);
}

void ChannelChat::SetChannelName(const std::string& channel) {
  const std::string shown = ChatText::ChannelName(channel);
  channelName->SetText(shown);
  if (channelName2) channelName2->SetText(shown);
}

// ---- Lines ----

bool ChannelChat::IsBannedMsg(const Ref<ChatInfo>& line, const Ref<UserInfo>& player) {
  // A line without a UserId is never held back, so notices get through whoever is banned.
  if (!line || !player || !line->Msg.Contains("UserId") || player->BanUsers.Empty()) return false;
  const std::string id = UserIdOf(*line);
  return player->BanUsers.Any([&](const Ref<BanUserInfo>& ban) { return ban && ban->UserID == id; });
}

List<Ref<ChatInfo>> ChannelChat::ExceptBanUserChat(const List<Ref<ChatInfo>>& lines, const Ref<UserInfo>& player) {
  return lines.Where([&](const Ref<ChatInfo>& line) { return !IsBannedMsg(line, player); });
}

void ChannelChat::UpdateChatList() {
  const List<Ref<ChatInfo>> cached =
      user->chatInfos.Contains(curChannel) ? user->chatInfos[curChannel] : List<Ref<ChatInfo>>{};
  chatList->Apply(ExceptBanUserChat(cached, user));
}

void ChannelChat::AddChatMsg(const List<Ref<ChatInfo>>& lines) {
  // Inserting a row would shift the list under the open menu, so lines are held until it closes.
  // They are stored unfiltered: OnContextClosed sends them through here again, where bans are
  // checked.
  if (context->GetNode()->IsActive()) {
    reserveChatInfos.AddRange(lines);
    return;
  }
  for (const Ref<ChatInfo>& line : lines) {
    // Each line goes in at the top, so the last of a batch ends up first: a, b is shown as b, a.
    if (!IsBannedMsg(line, user)) chatList->Insert(line, 0, user);
  }
  const int most = MasterTable::Const()->MaxCachedChatCount;
  const int count = chatList->GetAllItems().Count();
  // Removing a row moves the later ones up, so the same index serves each time. With a limit of
  // 100 and 103 rows, index 100 is removed three times and rows 0 to 99 stay.
  for (int extra = count - most; extra > 0; --extra) chatList->Remove(most);
  chatList->RePositionGrid();
}

void ChannelChat::AddChatSystemPolicy() {
  const auto policy = New<ChatInfo>();
  policy->Type = "ChatSystemPolicy";
  // The policy line is put into the cache as well as on the list. Without that, the next
  // UpdateChatList, for instance after a ban, would drop it.
  if (!user->chatInfos.Contains(curChannel)) user->chatInfos.Set(curChannel, {});
  user->chatInfos[curChannel].Insert(0, policy);
  AddChatMsg({policy});
}

void ChannelChat::AddChatBalloon(const List<Ref<ChatInfo>>& lines) {
  if (Preferences::GetInt(kAlarmKey, 1) == 0) return;
  // Searched from the end, so a batch gives one balloon at most, for its last line that can be
  // shown. If the third of three lines is from a banned player, the second is used.
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const Ref<ChatInfo>& line = lines[i];
    if (!line || IsBannedMsg(line, user)) continue;
    if (!line->Msg.Contains("Nick") || !line->Msg.Contains("Msg")) continue;
    const std::string text =
        UserBase::GetNickname(line->Msg["Nick"].ToString()) + ": " +
        ClientUtil::ConvertForbiddenWord(line->Msg["Msg"].ToString(), ClientUtil::ForbiddenWordType::Chat);
    Send(EPopupMsg::ShowChatBalloon, {text});
    return;
  }
}

// ---- Sending ----

void ChannelChat::OnChangeChat() { sendChatBtn->SetInteractable(!chatInput->GetText().empty()); }

void ChannelChat::OnSummitChat() {
  const std::string typed = chatInput->GetText();
  // The send button goes by the raw text, so spaces alone get past it and are caught here. Each
  // refusal in this method returns before the field is cleared, so the player keeps what was
  // typed.
  if (Text::Trim(typed).empty()) return Send(EPopupMsg::SummitEmptyChat);
  if (connecting->IsActive()) {
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("CHAT_SERVER_DISCONNECTING"), kToastY});
  }
  const double now = FrameClock::RealNow();
  // A value means the player must still wait that long; no value means the line may go.
  if (const std::optional<double> left = pace->SilenceLeft(now))
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOO_FAST_CHAT", false, *left), kToastY});
  Send(EPopupMsg::SendToChatRoom, {"ChatMsg", typed});
  chatInput->SetText("");
  scrollView->SpringTo({0, 0}, 20);
  // The send is counted before the drain is restarted, so the new routine starts from the count
  // that includes it.
  pace->Sent(now);
  RestartRoutine(pace->Drain(), "DecFastChatPoint");
}

// Only the field's touch goes: it keeps its look, and a line already being typed can still be written.
void ChannelChat::SetInputOpen(bool open) {
  // Looked up on first use and kept for later calls.
  if (!chatInputCollider) chatInputCollider = chatInput->Face();
  chatInputCollider->touchable = open ? std::optional<bool>() : false;
}

Routine ChannelChat::UpdateTimeChatSilence() {
  while (!user) co_await NextFrame();
  // Locked first, then judged: if the silence is already over, the first turn of the loop unlocks
  // the field without a wait.
  SetInputOpen(false);
  chatSilenceRoot->SetActive(true);
  while (true) {
    const TimeSpan remaining = user->ChatSilence - Util::GetServerTime();
    // At exactly zero the text is still shown and one more second passes before the field opens.
    if (remaining.TotalSeconds() < 0) {
      chatSilenceRoot->SetActive(false);
      // With the menu open the field stays locked, and OnContextClosed opens it later.
      if (!context->GetNode()->IsActive()) SetInputOpen(true);
      co_return;
    }
    chatSilence->SetText(
        ClientUtil::GetLocalStr("MSG_CHAT_SILENCE", false, ClientUtil::GetRemainTimeStr(remaining, false, false)));
    co_await RealSeconds(1);
  }
}

Routine ChannelChat::UpdateTime() {
  while (!user) co_await NextFrame();
  while (true) {
    co_await RealSeconds(60);
    for (const Handle<UIListItemChatMsg>& row : chatList->GetAllItems<UIListItemChatMsg>()) row->UpdateTime();
  }
}

// ---- Balloons and channels ----

void ChannelChat::ToggleChatAlarm() {
  const bool wasOn = Preferences::GetInt(kAlarmKey, 1) != 0;
  // AddChatBalloon reads this setting for each batch, so the switch takes effect without
  // registering the callback again.
  Preferences::SetInt(kAlarmKey, wasOn ? 0 : 1);
  chatAlarmOn->SetActive(!wasOn);
  chatAlarmOff->SetActive(wasOn);
  Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(wasOn ? "CHAT_ALARM_OFF" : "CHAT_ALARM_ON")});
}

void ChannelChat::ShowSelectChannelPopup() {
  const std::string current = curChannel;
  const Handle<ChannelChat> self = this;
  Send(EPopupMsg::GetChatChannels, {CallbackObject<List<std::string>>([self, current](List<std::string> channels) {
         // The answer may come after the tab is gone, and with no channels there is nothing to
         // choose from.
         if (!self || channels.Empty()) return;
         ClientUtil::LoadScene<SelectChatChannel>(
             "SelectChatChannel",
             [self, channels, current](Handle<SelectChatChannel> popup) { popup->Init(channels, current, self); },
             self->listener);
       })});
}

void ChannelChat::ChangeChannel(const std::string& channel) {
  const Handle<ChannelChat> self = this;
  Send(EPopupMsg::GetChatChannels, {CallbackObject<List<std::string>>([self, channel](List<std::string> channels) {
         // The list serves only as a condition: if it is empty, the stored choice and the present
         // room are left as they are.
         if (!self || channels.Empty()) return;
         // Neither message below carries the channel, so the choice is stored before the room is
         // left and joined anew.
         Preferences::SetString(kChannelKey, channel);
         self->Send(EPopupMsg::LeaveChatRoom);
         self->Send(EPopupMsg::ConnectToChatRoom);
       })});
}

void ChannelChat::ShowBanUsers() {
  const Ref<UserInfo> player = user;
  const Handle<ChannelChat> self = this;
  ClientUtil::LoadScene<ChatBanUsers>(
      "ChatBanUsers", [player, self](Handle<ChatBanUsers> list) { list->Init(player, self); }, listener);
}

// ---- The menu over a line ----

void ChannelChat::OnChatItemClick(const Handle<UIListItemChatMsg>& row) {
  if (!row || !row->data || UserIdOf(*row->data).empty()) return;
  // A second click on the same line closes its menu instead of opening it again.
  if (row == selectedItem) {
    selectedItem = {};
    return HideContext();
  }
  selectedItem = row;
  // On the line's place, then 100 to the left and 10 up in the menu's parent's space.
  const Handle<Node> menu = context->GetNode();
  menu->SetWorldPosition(row->GetNode()->WorldPosition());
  menu->SetLocalPosition(menu->LocalPosition() + Vec3{-100, 10, 0});
  context->Show(false);
  // A line that names nobody leaves the menu hidden and the field open: shown, the menu would name the speaker of the
  // line before, and the field would wait for a close that never comes.
  if (!context->Apply(row)) return;
  context->Show(true);
  SetInputOpen(false);
  // Players can neither ban nor report themselves, so both buttons are locked on their own lines.
  const bool other = UserIdOf(*row->data) != user->objectId;
  contextBanBtn->SetInteractable(other);
  contextReportBtn->SetInteractable(other);
}

void ChannelChat::HideContext() {
  if (context->GetNode()->IsActive()) context->Show(false);
}

void ChannelChat::OnContextClosed() {
  if (!reserveChatInfos.Empty()) {
    // Taken out before they are added, because AddChatMsg puts lines back into this same list if
    // the menu still counts as active.
    const List<Ref<ChatInfo>> held = std::exchange(reserveChatInfos, {});
    AddChatMsg(held);
  }
  // A silence that is still running keeps the field locked after the menu has closed.
  SetInputOpen(user && user->ChatSilence < Util::GetServerTime());
  if (GetNode()->IsActiveInScene()) {
    // The selection is not cleared at once. If the press that closed the menu ends as a click on
    // the same line, OnChatItemClick must still find it selected, or it would open the menu again.
    RestartRoutine(ClearSelectionOnRelease(), "ClearSelection");
  }
}

Routine ChannelChat::ClearSelectionOnRelease() {
  while (Input::IsDown()) co_await NextFrame();
  // If that click opened the menu on another line, the selection is the new one and has to stay.
  if (!context->GetNode()->IsActive()) selectedItem = {};
}

void ChannelChat::ShowProfile() {
  if (!selectedItem || !selectedItem->data) return;
  const std::string id = UserIdOf(*selectedItem->data);
  if (id.empty()) return;
  // The menu stays over the line while another player's profile is fetched, and after a refusal.
  const Handle<ChannelChat> self = this;
  UserProfilePopup::Show(
      user, id, userProfileInfos, listener,
      [self](EPopupMsg msg, List<Value> param) {
        if (self) self->Send(msg, param);
      },
      [self](const Handle<UserProfilePopup>&) {
        // Runs once the profile is there: only then are the selection and the menu let go.
        if (!self) return;
        self->selectedItem = {};
        self->HideContext();
      });
}

void ChannelChat::ChatReport() {
  if (!selectedItem || !selectedItem->data) return;
  // The line and the list as now shown are taken before the popup loads, since the selection is
  // cleared below and new lines can arrive meanwhile.
  const Ref<ChatInfo> reported = selectedItem->data;
  const List<Ref<ChatInfo>> shown = chatList->GetDataList<Ref<ChatInfo>>();
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<ChatReportPopup>(
      "ChatReportPopup",
      [player, reported, shown](Handle<ChatReportPopup> popup) { popup->InitPopup(player, reported, shown); },
      listener);
  selectedItem = {};
  HideContext();
}

void ChannelChat::BanUser() {
  if (!selectedItem || !selectedItem->data) return;
  const int most = MasterTable::Const()->MaxChatBanCount;
  // Checked before the player is asked, so a full list is refused without a question. With a limit
  // of 50, the fiftieth ban passes and the next does not.
  if (user->BanUsers.Count() >= most) {
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("TOAST_MAX_CHAT_BAN", false, most)});
  }
  // The id and the name are copied out now, because the selection is gone by the time the player
  // answers.
  const Ref<ChatInfo> line = selectedItem->data;
  const std::string id = UserIdOf(*line);
  const std::string nick = line->Msg.GetOr("Nick").ToString();
  selectedItem = {};
  HideContext();
  const Handle<ChannelChat> self = this;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_BAN_USER", false, nick), listener, [self, id, nick] {
    if (!self) return;
    self->user->CallCloudFunction("AddBanUser", {{"BanUserID", id}, {"BanNickname", nick}},
                                  [self](const CloudResult& result) {
                                    if (!self) return;
                                    if (!result.Succeeded()) {
                                      return self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                                    }
                                    // Redrawing from the cache applies the ban filter to older
                                    // lines too, not only to those still to come.
                                    self->UpdateChatList();
                                  });
  });
}
