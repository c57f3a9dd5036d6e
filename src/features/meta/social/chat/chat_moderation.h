#pragma once

#include "ui/framework/lists/ui_list.h"

class Button;
class ChannelChat;
class Label;
struct BanUserInfo;
struct ChatInfo;
struct UserInfo;

// One blocked player of the ban list.
class UIListItemBanUser : public UIListItem<Ref<BanUserInfo>> {
 public:
  Handle<Label> nickname;

  void Apply(const Ref<BanUserInfo>& ban) override;
  void OnUnban();  // the row's button
};

// "ChatBanUsers": the players whose lines the player has blocked, each with a way to lift it. The list is the server's:
// a lifted ban goes once the server has answered, and the chat shows the player's lines again.
class ChatBanUsers : public ScenePopupController {
 public:
  Handle<UIList> banList;
  Ref<UserInfo> user;
  Handle<ChannelChat> channelChat;  // [no-reflect]

  void Init(const Ref<UserInfo>& player, const Handle<ChannelChat>& chat);
  void RemoveBanUser(const Handle<UIListItemBanUser>& row);
};

// One line of the reported player in the report pop-up.
class UIListItemChatReportMsg : public UIListItem<Ref<ChatInfo>> {
 public:
  Handle<Label> msg;
  Handle<Label> time;
  Handle<Node> bg;  // [optional] on every second row

  void Apply(const Ref<ChatInfo>& line) override;
};

// "ChatReportPopup": the reported player's lines, oldest first, and the report, which carries the line and the lines
// around it. The server limits reports per day and takes one line once.
class ChatReportPopup : public ScenePopupController {
 public:
  static constexpr int kAround = 15;

  Handle<UIList> chatList;
  Handle<Button> reportBtn;
  Ref<UserInfo> user;
  Ref<ChatInfo> reportedChat;
  List<Ref<ChatInfo>> currentChatList;

  // `lines` newest first, as the chat shows them.
  void InitPopup(const Ref<UserInfo>& player, const Ref<ChatInfo>& reported, const List<Ref<ChatInfo>>& lines);
  void SendReport();
};
