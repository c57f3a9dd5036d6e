#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class MembershipBox;
class Label;
class Picture;
class Sprite;
class TabBtn;
class UIListItemReward;
struct CloudResult;
struct UserInfo;

// One day's box of the login calendar.
class AttendanceRewardItem : public Component {
 public:
  Handle<Label> title;
  Handle<Sprite> background;
  Handle<Sprite> highlight;
  Handle<ItemBox> reward;
  Handle<Node> rewardedRoot;
  Handle<Node> rewardable;
  Handle<Node> loginboosterIconRoot;

  void Apply(const Ref<UserInfo>& user, int day);  // from 1; hidden for a day that the calendar lacks
  void UpdateBGColor(Color color);
};

// The login calendar. It cannot be dismissed until today's reward is taken, and then counts down to the next.
class DailyAttendance : public ScenePopupController {
 public:
  Handle<Node> board;  // steps aside for a card that it gave
  Handle<Picture> mainImg;
  Handle<Label> chainLogin;
  Handle<Label> informText;
  Handle<Sprite> bg;
  Handle<Sprite> innerBg;
  Handle<Button> takeBtn;
  List<Handle<AttendanceRewardItem>> dailyRewards;
  List<Handle<MembershipBox>> memberships;
  List<Handle<TabBtn>> tabList;
  List<Handle<UIListItemReward>> tabHighlightList;
  int week = 1;

  void Apply(const Ref<UserInfo>& user);
  void OnTabSelected(int shownWeek);
  void ReqReward();

  void Close() override;
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void UpdateUI();
  void UpdateUserInfo();
  void ApplyEventUI();
  void OnRewardReply(const CloudResult& result);
  Routine ShowRewards(List<Value> rewards);
  void RestartCountdown();
  Routine UpdateEnterTime();

  Ref<UserInfo> userInfo;
  bool takeTodayChainLoginReward = false;
};
