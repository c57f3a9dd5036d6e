#pragma once

#include "features/meta/social/chat/chat_pace.h"
#include "ui/framework/popup.h"
#include "ui/framework/room_callback.h"
#include "ui/widgets/localized_component.h"

class Button;
class Label;
class ScrollView;
class TextInput;
class UIList;
class UIListItemChatMsg;
class UserContextMenu;
class Widget;
struct ChatInfo;
struct UserBase;
struct UserProfileCache;
struct UserInfo;

// The world chat's tab of the chat menu: the lines of the player's channel, newest on top, the player's own lines
// sent through the hub's chat room, a pace that the player may not outrun, the silence the room imposed, the lines of
// banned players left out, a balloon while the menu is shut, the channel's choice, and a menu over a line for the
// speaker's profile, a report or a ban. Every room operation is a message to the chat menu, which the hub answers.
class ChannelChat : public LocalizedComponent {
 public:
  Handle<ScrollView> scrollView;
  Handle<UIList> chatList;
  Handle<Button> sendChatBtn;
  Handle<TextInput> chatInput;
  Handle<Widget> chatInputCollider;  // [optional] the input's touch area: its face unless the scene sets one
  Handle<Node> connecting;
  Handle<Node> disconnected;
  Handle<Button> connectBtn;
  Handle<Node> chatAlarmOn;
  Handle<Node> chatAlarmOff;
  Handle<UserContextMenu> context;
  Handle<Button> contextBanBtn;
  Handle<Button> contextReportBtn;
  Handle<Node> chatSilenceRoot;
  Handle<Label> chatSilence;
  Handle<Label> channelName;
  Handle<Label> channelName2;  // [optional]

  Ref<UserInfo> user;
  PopupListener listener;  // [no-reflect] the chat menu
  std::string curChannel;
  bool addNotice = false;
  Ref<ChatPace> pace = New<ChatPace>();  // [no-reflect]
  List<Ref<ChatInfo>> reserveChatInfos;
  Handle<UIListItemChatMsg> selectedItem;  // [no-reflect]

  void Init(const Ref<UserInfo>& player, const PopupListener& menu);
  void OnOpen();
  void OnClose();
  void UpdateUserInfo(const Ref<UserInfo>& player);
  static bool IsBannedMsg(const Ref<ChatInfo>& line, const Ref<UserInfo>& player);
  static List<Ref<ChatInfo>> ExceptBanUserChat(const List<Ref<ChatInfo>>& lines, const Ref<UserInfo>& player);
  void UpdateChatList();
  void ChangeChannel(const std::string& channel);
  void OnChangeChat();
  void OnSummitChat();
  void ConnectToRoom();
  void ToggleChatAlarm();
  void ShowSelectChannelPopup();
  void ShowBanUsers();
  void OnChatItemClick(const Handle<UIListItemChatMsg>& row);
  void ShowProfile();
  void ChatReport();
  void BanUser();
  void UpdateConnection(ChatRoomConnection state);
  void AddChatMsg(const List<Ref<ChatInfo>>& lines);
  void AddChatBalloon(const List<Ref<ChatInfo>>& lines);
  void SetRoomInfo(const std::string& channel, const List<Ref<ChatInfo>>& lines);
  void AddChatSystemPolicy();
  void SetChannelName(const std::string& channel);
  void HideContext();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnLocalize() override;  // the channel keeps its name in the new language

 private:
  void Send(EPopupMsg msg, const List<Value>& param = {});
  void Register(bool full);
  void OnContextClosed();
  void SetInputOpen(bool open);
  Routine UpdateTimeChatSilence();
  Routine UpdateTime();
  Routine ClearSelectionOnRelease();

  std::shared_ptr<Map<std::string, Ref<UserProfileCache>>> userProfileInfos;  // [no-reflect] by the player's id
};
