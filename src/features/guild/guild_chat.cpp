/*
 * Drives the guild's chat tab: Init wires the player and the two listeners, OnOpen fills the list
 * from the guild's log and registers callbacks with the room, and OnClose swaps them for a set
 * that only raises balloons. New lines go in at the top of the list through AddChatMsg, which
 * holds them in `reserveChatInfos` while the menu over a line is open; OnContextClosed hands them
 * back. Writing runs through OnSummitChat, held back by `pace`. Room operations leave as messages
 * to `listener`, while a refused check-in is told to `father`.
 */
#include "features/guild/guild_chat.h"

#include "core/forbidden_words.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/guild_info.h"
#include "data/player/refusal_text.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_attendance.h"
#include "features/guild/guild_log_row.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/guild_profiles.h"
#include "features/guild/guild_room_view.h"
#include "features/meta/social/chat/chat_rows.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

// Balloons are on unless 0 is stored: each reader passes 1 as the default, so a device without the
// key has them.
constexpr const char* kAlarmKey = "GUILD_CHAT_ALARM";
// GuildHome reads and writes the same key, so a notice folded here is folded there too. The value
// is the folded text itself, not a flag.
constexpr const char* kFoldedNotice = "LAST_GUILD_NOTICE";
constexpr float kSilenceToastY = -50;

// OnChatItemClick and ShowProfile take an empty id to mean that the line has no writer to show,
// and stop there.
std::string UserIdOf(const ChatInfo& line) { return line.Msg.GetOr("UserId").ToString(); }

}  // namespace

void GuildChat::OnCreate() {
  if (context) context->Show(false);
  if (scroll) scroll->onDragStarted.Add(BindWeak([this] { HideContext(); }));
}

// The node may be enabled before Init has given the tab its player, so RefreshTimes waits for
// `user`. Restarting by name keeps a second enabling from leaving two loops.
void GuildChat::OnEnable() { RestartRoutine(RefreshTimes(), "RefreshTimes"); }

void GuildChat::Send(EPopupMsg msg, const List<Value>& param) {
  if (listener) listener->OnMessage(nullptr, msg, param);
}

void GuildChat::ToFather(EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(nullptr, msg, param);
}

void GuildChat::Init(const Ref<UserInfo>& player, const PopupListener& drawer, const PopupListener& screen) {
  user = player;
  listener = drawer;
  father = screen;
  const bool alarm = Preferences::GetInt(kAlarmKey, 1) != 0;
  if (chatAlarmOn) chatAlarmOn->SetActive(alarm);
  if (chatAlarmOff) chatAlarmOff->SetActive(!alarm);
  // Has to come after `listener` is set: Send drops a message while there is none, and the
  // balloons would not be registered.
  FollowOnlyForBalloons();
  UpdateGuildInfo();
  UpdateAttendanceUI();
  if (context) context->onClose = BindWeak([this] { OnContextClosed(); });
}

// While the tab is shut a line of the guild's chat shows only as the drawer's balloon.
void GuildChat::FollowOnlyForBalloons() {
  const Ref<GuildRoomCallback> follow = New<GuildRoomCallback>();
  follow->onAddChat = BindWeak([this](List<Ref<ChatInfo>> lines, bool append) { AddChatBalloon(lines, append); });
  Send(EPopupMsg::RegistGuildRoomCallback, {Value(follow)});
}

void GuildChat::OnOpen() {
  if (!user || !user->HasGuild()) return;
  OnChangeChat();
  // Shown until the callbacks registered below report the room's real state and members.
  UpdateConnection(ChatRoomConnection::Connecting);
  UpdateOnlineMembers({});
  // With `append` false the whole list is replaced, so opening the tab again does not double its
  // lines.
  AddChatMsg(user->GuildInfo->Logs, false);
  const Ref<GuildRoomCallback> follow = New<GuildRoomCallback>();
  follow->onChangeConnectionState = BindWeak([this](ChatRoomConnection state) { UpdateConnection(state); });
  follow->onChangeOnlineMemberList = BindWeak([this](Dict online) { UpdateOnlineMembers(online); });
  follow->onAddChat = BindWeak([this](List<Ref<ChatInfo>> lines, bool append) { AddChatMsg(lines, append); });
  follow->onDeleteChat = BindWeak([this](List<Ref<ChatInfo>> lines) { DeleteChatMsg(lines); });
  follow->onUpdateGuildInfo = BindWeak([this] { UpdateGuildInfo(); });
  follow->onUpdateMemberList = BindWeak([this] { UpdateGuildInfo(); });
  // Takes the place of the balloon callbacks: from here a new line goes into the list and raises
  // no balloon, until OnClose registers the other set again.
  Send(EPopupMsg::RegistGuildRoomCallback, {Value(follow)});
  RefreshNotice();
  // The routine is started only on an active node; if the tab is not active yet, OnEnable starts
  // the same one later.
  if (GetNode()->IsActiveInScene()) {
    RestartRoutine(RefreshTimes(), "RefreshTimes");
  }
  pace->fastChatPoint = 0;
}

void GuildChat::OnClose() {
  HideContext();
  FollowOnlyForBalloons();
}

void GuildChat::UpdateGuildInfo() {
  if (!user || !user->HasGuild()) return;
  if (guildMark) guildMark->Apply(user->GuildInfo->Mark);
  RefreshNotice();
}

// A notice folded away stays folded until its text changes.
void GuildChat::RefreshNotice() {
  if (!user || !user->HasGuild()) return;
  const std::string& text = user->GuildInfo->Notice;
  const bool folded = Preferences::GetString(kFoldedNotice, "") == text;
  // An empty notice hides both nodes, any other shows exactly one. With "Raid at 9" stored, that
  // same notice comes up folded, while "Raid at 10" comes up open.
  noticeRoot->SetActive(!text.empty() && !folded);
  noticeOffRoot->SetActive(!text.empty() && folded);
  notice->SetText(GetLocalStr("PREFIX_GUILD_NOTICE") + " " + text);
}

void GuildChat::CloseNotice() {
  noticeRoot->SetActive(false);
  noticeOffRoot->SetActive(true);
  Preferences::SetString(kFoldedNotice, user->GuildInfo ? user->GuildInfo->Notice : "");
}

// The stored text is left alone, so a notice that still equals it folds again at the next
// RefreshNotice.
void GuildChat::OpenNotice() {
  noticeRoot->SetActive(true);
  noticeOffRoot->SetActive(false);
}

// The day's check-in comes before writing.
void GuildChat::UpdateAttendanceUI() {
  // Without the button the input stays as the scene has it; with it, exactly one of the two shows.
  if (!attendanceBtn || !user || !user->HasGuild()) return;
  const bool attended = GuildAttendance::AttendedToday(*user);
  chatInput->SetActive(attended);
  attendanceBtn->SetActive(!attended);
  if (doubleMembershipMark) doubleMembershipMark->SetActive(user->IsDoubleMember());
  if (membershipIcon) membershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
}

// Only a screen that hosts the tab hears of the check-in and of its refusal; the drawer gives none.
void GuildChat::GuildAttendance() {
  const PopupListener over = father ? PopupListener(father) : PopupListener(listener);
  if (GuildAttendance::OffersAd(*user)) {
    return ClientUtil::LoadScene<GuildAttendanceAdPopup>(
        "GuildAttendanceAdPopup", [player = user](auto popup) { popup->Init(player); }, over);
  }
  // Off while the call is out, so that a second tap cannot send a second check-in. The answer
  // turns it on again whether it succeeded or not.
  attendanceBtn->SetInteractable(false);
  GuildAttendance::Attend(user, true, father, over, BindWeak([this](const CloudResult& result) {
                            attendanceBtn->SetInteractable(true);
                            if (!result.Succeeded()) return ToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                            UpdateGuildInfo();
                            UpdateAttendanceUI();
                          }));
}

void GuildChat::ConnectToRoom() {
  connectBtn->SetInteractable(false);
  Send(EPopupMsg::ConnectToGuildRoom);
}

void GuildChat::UpdateConnection(ChatRoomConnection state) {
  GuildRoomView::ShowConnection(state, connectBtn, disconnected, connecting);
}

void GuildChat::UpdateOnlineMembers(const Dict& online) {
  GuildRoomView::ShowOnline(user ? user->GuildInfo.Get() : nullptr, online, onlineMember, onlineMemberTooltip);
}

// Lines that come while the menu is open wait for it to close, so that the list holds still under it.
void GuildChat::AddChatMsg(const List<Ref<ChatInfo>>& lines, bool append) {
  // Held lines leave before MarkSeen, so they are not marked as seen until the menu closes. A full
  // list (`append` false) does not wait.
  if (append && context && context->GetNode()->IsActive()) return reserveChatInfos.AddRange(lines);
  if (append) {
    // Each line goes in at 0, so the last of a batch ends on top: A, B, C come to stand as C, B,
    // A.
    for (const Ref<ChatInfo>& line : lines) chatList->Insert(Value(line), 0, user);
  } else {
    chatList->Apply(lines, user);
  }
  if (GuildRoomView::MarkSeen(lines)) Send(EPopupMsg::UpdateGuildNoti);
  const int most = MasterTable::Const()->MaxCachedChatCount;
  // The oldest lines stand at the end, and each removal moves the rest up, so the index stays the
  // same. With a limit of 100 and 103 lines, the item at 100 is removed three times and 0 to 99
  // remain.
  for (int extra = chatList->GetAllItems().Count() - most; extra > 0; --extra) chatList->Remove(most);
  chatList->RePositionGrid();
}

void GuildChat::DeleteChatMsg(const List<Ref<ChatInfo>>& lines) { GuildRoomView::HideLines(chatList, lines); }

void GuildChat::AddChatBalloon(const List<Ref<ChatInfo>>& lines, bool append) {
  if (!append || Preferences::GetInt(kAlarmKey, 1) == 0) return;
  // Walks back from the end, so a batch raises one balloon at most, for its last line that has
  // both a nickname and a text.
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const Ref<ChatInfo>& line = lines[i];
    if (!line || !line->Msg.Contains("Nick") || !line->Msg.Contains("Msg")) continue;
    const std::string text =
        "[" + GetLocalStr("TITLE_GUILD") + "]" + UserBase::GetNickname(line->Msg["Nick"].ToString()) + ": " +
        ClientUtil::ConvertForbiddenWord(line->Msg["Msg"].ToString(), ClientUtil::ForbiddenWordType::Chat);
    return Send(EPopupMsg::ShowChatBalloon, {text});
  }
}

void GuildChat::ToggleChatAlarm() {
  const bool wasOn = Preferences::GetInt(kAlarmKey, 1) != 0;
  // AddChatBalloon reads the key anew for each batch, so the change holds at once without
  // registering again.
  Preferences::SetInt(kAlarmKey, wasOn ? 0 : 1);
  if (chatAlarmOn) chatAlarmOn->SetActive(!wasOn);
  if (chatAlarmOff) chatAlarmOff->SetActive(wasOn);
  Send(EPopupMsg::RequireToastMsg, {GetLocalStr(wasOn ? "GUILD_CHAT_ALARM_OFF" : "GUILD_CHAT_ALARM_ON")});
}

// Blanks alone still enable the button; OnSummitChat trims them and answers with SummitEmptyChat.
void GuildChat::OnChangeChat() { sendChatBtn->SetInteractable(!chatInput->GetText().empty()); }

void GuildChat::OnSummitChat() {
  const std::string typed = chatInput->GetText();
  if (Text::Trim(typed).empty()) return Send(EPopupMsg::SummitEmptyChat);
  if (connecting->IsActive()) return Send(EPopupMsg::RequireToastMsg, {GetLocalStr("GUILD_SERVER_DISCONNECTING")});
  const double now = FrameClock::RealNow();
  // Asked after the other checks, and Sent is reached only by a message that goes out, so refused
  // tries do not add to the pace.
  if (const std::optional<double> left = pace->SilenceLeft(now))
    return Send(EPopupMsg::RequireToastMsg, {GetLocalStr("TOO_FAST_CHAT", false, *left), kSilenceToastY});
  Send(EPopupMsg::SendToGuildRoom, {"GuildChat", typed});
  chatInput->SetText("");
  OnChangeChat();
  scrollView->SpringTo({0, 0}, 20);
  pace->Sent(now);
  // Replaces the drain that an earlier message may have left running, so that two do not lower the
  // points together.
  RestartRoutine(pace->Drain(), "DecFastChatPoint");
}

Routine GuildChat::RefreshTimes() {
  while (!user) co_await NextFrame();
  co_await GuildRoomView::KeepTimesFresh(chatList);
}

// ---- The menu over a line ----

void GuildChat::OnChatItemClick(const Handle<UIListItemGuildLog>& row) {
  if (!context || !row || !row->data || UserIdOf(*row->data).empty()) return;
  // A second tap on the same line closes the menu. It relies on ClearSelectionOnRelease keeping
  // `selectedItem` until the press is over.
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
  if (!context->Apply(row)) return;  // a line without a name leaves the menu hidden
  context->Show(true);
  // OnContextClosed gives the touch back, so this has to come after the Show(false) above.
  SetInputCollider(false);
}

void GuildChat::HideContext() {
  if (context && context->GetNode()->IsActive()) context->Show(false);
}

// Only the field's touch goes: it keeps its look.
void GuildChat::SetInputCollider(bool on) {
  if (!chatInputCollider) chatInputCollider = chatInput->Face();
  // Turning it on clears the override instead of forcing true, which leaves the widget to its own
  // rule.
  chatInputCollider->touchable = on ? std::optional<bool>() : false;
}

void GuildChat::OnContextClosed() {
  // The reserve is emptied before the call. The menu must be inactive by now, or AddChatMsg would
  // put the lines straight back.
  if (!reserveChatInfos.Empty()) AddChatMsg(std::exchange(reserveChatInfos, {}), true);
  // A silenced player does not get the touch back: with silence until 12:00, a menu closed at
  // 11:50 leaves it off.
  SetInputCollider(user && user->ChatSilence < Util::GetServerTime());
  if (GetNode()->IsActiveInScene()) {
    RestartRoutine(ClearSelectionOnRelease(), "ClearSelection");
  }
}

// The menu can close during the very press that taps its line again. Clearing the selection at
// once would make that tap look like a first one and reopen the menu, so this waits for the
// release. If a menu is open by then, the selection is its own and stays.
Routine GuildChat::ClearSelectionOnRelease() {
  while (Input::IsDown()) co_await NextFrame();
  if (!context->GetNode()->IsActive()) selectedItem = {};
}

void GuildChat::ShowProfile() {
  if (!selectedItem || !selectedItem->data) return;
  const std::string id = UserIdOf(*selectedItem->data);
  if (id.empty()) return;
  // The profile's callbacks may run after the tab is gone, so they hold this handle and test it
  // first.
  const Handle<GuildChat> self = this;
  GuildProfiles::Show(
      user, id, false, userProfileInfos, listener,
      [self](EPopupMsg msg, List<Value> param) {
        if (self) self->Send(msg, param);
      },
      [self] {
        if (!self) return;
        self->selectedItem = {};
        self->HideContext();
      });
}
