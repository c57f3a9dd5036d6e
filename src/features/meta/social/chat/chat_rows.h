#pragma once

#include "ui/framework/lists/ui_list.h"

class ChatMenu;
class Label;
class TooltipBtn;
class UIListItemChatMsg;
class UIListItemFriend;
class UIListItemGuildLog;
class Widget;
struct ChatInfo;

namespace ChatText {

// A channel as players read it: the localised "CHANNEL_" and its first part in capitals, then its second part as it
// stands; further parts are left out.
std::string ChannelName(const std::string& channel);
// The line's age against the server's clock: days, else hours, minutes or "just now".
std::string AgeOf(const ChatInfo& line);
// A line the room would not say, by its text key; a silence's counts the time left to its end as the channel's
// banner does.
std::string Refusal(const std::string& key, DateTime silenceEnds);

}  // namespace ChatText

// One line of the world chat: a player's, the entry into a channel, or the chat's rules.
class UIListItemChatMsg : public UIListItem<Ref<ChatInfo>> {
 public:
  Handle<Label> label;
  Handle<Label> time;
  Handle<ChatMenu> chatMenu;  // [optional] whose player's own lines take `myColor`; the one above it unless set
  Color myColor{1, 0.85f, 0.45f, 1};
  Handle<Node> background;
  Handle<Widget> touchArea;
  Handle<TooltipBtn> tooltip;

  void Apply(const Ref<ChatInfo>& line) override;
  void UpdateTime();
  void OnTouch();  // the tap on the speaker's name
};

// The small menu over a tapped line or friend: the player's name and "#" tag. Its owner places it and gives it its
// buttons; `onClose` runs whenever it hides.
class UserContextMenu : public Component {
 public:
  Handle<Label> nickname;
  Handle<Label> tag;
  Callback onClose;  // [no-reflect]

  // Each fills the two labels, or hides the menu and answers false when the row names nobody.
  bool Apply(const Handle<UIListItemChatMsg>& row);
  bool Apply(const Handle<UIListItemGuildLog>& row);
  bool Apply(const Handle<UIListItemFriend>& row);
  void ApplyName(const std::string& fullNickname);
  void Show(bool shown);

 protected:
  void OnDisable() override;

 private:
  bool ApplyLine(const ChatInfo* line);
};
