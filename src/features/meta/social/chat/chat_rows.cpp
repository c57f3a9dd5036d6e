/*
 * Writes the rows of the world chat and fills the small menu over a tapped row. A row's Apply
 * picks one of three layouts by the line's type, and for a player's line it also lays a touch area
 * over the name; a tap there goes to the ChannelChat above the row. The menu's Apply overloads
 * find the full nickname in their kind of row and leave the splitting to ApplyName. They fill the
 * labels without showing the menu, so the caller still has to call Show(true).
 */
#include "features/meta/social/chat/chat_rows.h"

#include <cmath>

#include "core/client_util.h"
#include "core/forbidden_words.h"
#include "core/server_clock.h"
#include "data/player/chat_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/guild/guild_log_row.h"
#include "features/meta/social/chat/channel_chat.h"
#include "features/meta/social/chat/chat_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/online/friends/friend_manager.h"
#include "platform/render/text/markup.h"
#include "platform/render/text/text_layout.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

constexpr float kMinTouchWidth = 44;

}  // namespace

namespace ChatText {

std::string ChannelName(const std::string& channel) {
  // For example, "abc_2_x" becomes the text of "CHANNEL_ABC" followed by "2", and the "x" is
  // dropped.
  const List<std::string> parts = Text::Split(channel, '_');
  if (parts.Empty()) return "";
  std::string name = ClientUtil::GetLocalStr("CHANNEL_" + Text::ToUpper(parts[0]));
  if (parts.Count() > 1) name += parts[1];
  return name;
}

std::string AgeOf(const ChatInfo& line) { return line.GetTimeStampText(); }

std::string Refusal(const std::string& key, DateTime silenceEnds) {
  // Only the silence text takes an argument, the time left; other keys ignore `silenceEnds`.
  if (key != "MSG_CHAT_SILENCE") return ClientUtil::GetLocalStr(key);
  return ClientUtil::GetLocalStr(key, false,
                                 ClientUtil::GetRemainTimeStr(silenceEnds - Util::GetServerTime(), false, false));
}

}  // namespace ChatText

void UIListItemChatMsg::Apply(const Ref<ChatInfo>& line) {
  UIListItem::Apply(line);
  // A row may have held another kind of line before, so the background, touch area and alignment
  // are reset before the type is looked at.
  background->SetActive(false);
  touchArea->GetNode()->SetActive(false);
  label->alignment = TextAlignment::Left;
  if (line->Type == "EnterChannel") {
    background->SetActive(true);
    tooltip->GetNode()->SetActive(false);
    label->alignment = TextAlignment::Center;
    label->SetColor(Color{1, 1, 1, 1});
    label->SetText(ClientUtil::GetLocalStr("ENTER_CHAT_CHANNEL", false,
                                           ChatText::ChannelName(line->Msg.GetOr("Channel").ToString())));
    time->SetText("");
    return;
  }
  if (line->Type == "ChatSystemPolicy") {
    background->SetActive(true);
    tooltip->GetNode()->SetActive(true);
    tooltip->TOOLTIP_STRING = "CHAT_SYSTEM_POLICY_DETAIL";
    label->alignment = TextAlignment::Center;
    label->SetColor(Color{1, 1, 1, 1});
    label->SetText(ClientUtil::GetLocalStr("CHAT_SYSTEM_POLICY"));
    time->SetText("");
    return;
  }
  // This relies on the background having been switched off above, as UpdateTime leaves a row with
  // an active background alone.
  UpdateTime();
  if (!chatMenu) chatMenu = GetInParents<ChatMenu>();
  const Ref<UserInfo> owner = chatMenu ? chatMenu->Player() : nullptr;
  // Without a ChatMenu, a player or a "UserId" in the line, it counts as somebody else's and is
  // written in white.
  const bool mine = owner && line->Msg.Contains("UserId") && line->Msg["UserId"].ToString() == owner->objectId;
  label->SetColor(mine ? myColor : Color{1, 1, 1, 1});
  // What a player typed shows as typed: colour codes too.
  label->markup = false;
  label->SetText(line->GetChatText());
  // A line without a name leaves the touch area off, so nobody can be picked from it.
  if (!line->Msg.Contains("Nick")) return;
  // The tap area covers the speaker's name as the line prints it, in brackets' room, but never less than a finger.
  touchArea->GetNode()->SetActive(true);
  TextFormat format;
  format.weight = label->weight;
  format.size = label->fontSize;
  const std::string name = Format("[{0}]", line->Msg["Nick"].ToString());
  // The name is measured in the label's own weight and size and, like the label, without markup,
  // so colour codes in a name take up their typed width. A width of 61.8 gives an area of 61,
  // while 20.5 is raised to 44.
  const float printed = std::trunc(LayOutText(ParseMarkup(name, false), format).width);
  touchArea->SetWidth(std::max(kMinTouchWidth, printed));
}

void UIListItemChatMsg::UpdateTime() {
  // An active background marks an entry or policy line, whose time is kept blank.
  if (background->IsActive() || !data) return;
  time->SetText(ChatText::AgeOf(*data));
}

void UIListItemChatMsg::OnTouch() {
  if (const Handle<ChannelChat> chat = GetInParents<ChannelChat>()) chat->OnChatItemClick(this);
}

bool UserContextMenu::ApplyLine(const ChatInfo* line) {
  // Hiding a menu that was showing also runs `onClose`, through OnDisable, so an owner may get
  // that callback before this returns false.
  if (!line || !line->Msg.Contains("Nick")) {
    Show(false);
    return false;
  }
  ApplyName(line->Msg["Nick"].ToString());
  return true;
}

bool UserContextMenu::Apply(const Handle<UIListItemChatMsg>& row) { return ApplyLine(row ? row->data.Get() : nullptr); }

bool UserContextMenu::Apply(const Handle<UIListItemGuildLog>& row) {
  return ApplyLine(row ? row->data.Get() : nullptr);
}

bool UserContextMenu::Apply(const Handle<UIListItemFriend>& row) {
  if (!row || !row->data || !row->data->Friend) {
    Show(false);
    return false;
  }
  ApplyName(row->data->Friend->Nickname);
  return true;
}

void UserContextMenu::ApplyName(const std::string& fullNickname) {
  tag->SetText(UserBase::GetTag(fullNickname));
  nickname->SetText(UserBase::GetNickname(fullNickname));
}

void UserContextMenu::Show(bool shown) { GetNode()->SetActive(shown); }

void UserContextMenu::OnDisable() {
  // Tied to the node being disabled and not to Show, so it also runs when something else switches
  // the node off.
  if (onClose) onClose();
}
