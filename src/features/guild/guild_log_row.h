#pragma once

#include "ui/framework/lists/ui_list.h"

class ChatMenu;
class GuildHome;
class Label;
class Widget;
struct ChatInfo;
struct GuildInfo;

// One line of the guild's log or chat, written from the text "GuildLog_" + its kind with the bracketed keys filled
// from its values, and how long ago it was. A kind that the game does not know yet reads by the same rule.
class UIListItemGuildLog : public UIListItem<Ref<ChatInfo>> {
 public:
  Handle<Label> label;
  Handle<Label> time;
  // The row's host, whose player it takes when the list gives none.
  Handle<GuildHome> guildHome;        // [optional]
  Handle<ChatMenu> chatMenu;          // [optional]
  Color myColor{1, 0.85f, 0.35f, 1};  // the player's own chat lines
  Handle<Widget> touchArea;           // [optional] over the name of the one who wrote it

  void Apply(const Ref<ChatInfo>& entry) override;
  void UpdateTime();
  void OnTouch();  // the tap on the writer's name opens the menu of the list's host

  // The line's text, without its time.
  static std::string LineText(const ChatInfo& entry, const GuildInfo* guild);
};
