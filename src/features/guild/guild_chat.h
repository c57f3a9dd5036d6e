#pragma once

#include "features/meta/social/chat/chat_pace.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/scene/node.h"
#include "ui/framework/room_callback.h"

class Button;
class GuildMarkViewer;
class Label;
class ScrollView;
class Sprite;
class TextInput;
class TooltipBtn;
class UIList;
class UIListItemGuildLog;
class UserContextMenu;
class Widget;
struct ChatInfo;

// The guild's tab of the hub's chat drawer: the guild's log and chat in one list, the input with its pace, the notice,
// who is online in the guild's room, and a menu over a line for its writer's profile. Until the member has checked in
// for the day the check-in stands where the input would be. The drawer drives it; every room operation is a message
// to the drawer, which the hub answers.
class GuildChat : public Component {
 public:
  Handle<ScrollView> scrollView;
  Handle<UIList> chatList;
  Handle<Button> sendChatBtn;
  Handle<Button> attendanceBtn;  // [optional]
  Handle<TextInput> chatInput;
  Handle<Widget> chatInputCollider;   // [optional] the input's touch area: its face unless the scene sets one
  Handle<Node> doubleMembershipMark;  // [optional]
  Handle<Node> connecting;
  Handle<Node> disconnected;
  Handle<Sprite> membershipIcon;  // [optional]
  Handle<Button> connectBtn;
  Handle<Node> chatAlarmOn;         // [optional]
  Handle<Node> chatAlarmOff;        // [optional]
  Handle<UserContextMenu> context;  // [optional]
  Handle<ScrollView> scroll;        // [optional] a drag on it closes the menu
  Handle<Label> onlineMember;
  Handle<TooltipBtn> onlineMemberTooltip;  // [optional]
  Handle<GuildMarkViewer> guildMark;       // [optional]
  Handle<Node> noticeRoot;
  Handle<Node> noticeOffRoot;
  Handle<Label> notice;
  Ref<UserInfo> user;
  Ref<IPopupMsgListener> listener;       // the drawer
  Ref<IPopupMsgListener> father;         // [optional] who hears of the check-in, if anyone
  Ref<ChatPace> pace = New<ChatPace>();  // [no-reflect]
  UserProfilePopup::Cache userProfileInfos =
      std::make_shared<Map<std::string, Ref<UserProfileCache>>>();  // [no-reflect]
  List<Ref<ChatInfo>> reserveChatInfos;
  Handle<UIListItemGuildLog> selectedItem;  // [optional]

  void Init(const Ref<UserInfo>& player, const PopupListener& drawer, const PopupListener& screen);
  void OnOpen();
  void OnClose();
  void UpdateGuildInfo();
  void UpdateAttendanceUI();

  void OnChangeChat();
  void OnSummitChat();
  void ConnectToRoom();
  void ToggleChatAlarm();
  void CloseNotice();
  void OpenNotice();
  void GuildAttendance();
  void OnChatItemClick(const Handle<UIListItemGuildLog>& row);
  void ShowProfile();

  void UpdateConnection(ChatRoomConnection state);
  void UpdateOnlineMembers(const Dict& online);
  void AddChatMsg(const List<Ref<ChatInfo>>& lines, bool append);
  void DeleteChatMsg(const List<Ref<ChatInfo>>& lines);
  void AddChatBalloon(const List<Ref<ChatInfo>>& lines, bool append);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void Send(EPopupMsg msg, const List<Value>& param = {});
  void ToFather(EPopupMsg msg, const List<Value>& param = {});
  void FollowOnlyForBalloons();
  void RefreshNotice();
  void HideContext();
  void OnContextClosed();
  void SetInputCollider(bool on);
  Routine RefreshTimes();
  Routine ClearSelectionOnRelease();
};
