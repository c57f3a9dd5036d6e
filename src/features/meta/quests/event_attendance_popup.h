#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class CardIllustration;
class EventAttendancePopup;
class Label;
class LayoutContainer;
class Picture;
class Sprite;
struct AttendanceReward;
struct EventAttendanceInfo;
struct MasterMileageShopItem;
struct MasterEventAttendance;
struct UserInfo;

// One day of an attendance event: its gift, and whether it is taken, takeable or still to come.
class EventAttendanceReward : public Component {
 public:
  Handle<EventAttendancePopup> father;  // [optional] found among the parents unless set
  Handle<Picture> img_texture;
  Handle<Sprite> img_sprite;  // [optional]
  Handle<Sprite> backGround;  // [optional] the scene's own look of the cell
  Handle<Sprite> canTakeBG;   // [optional]
  Handle<Sprite> frame;       // [optional]
  Handle<Sprite> highlight;
  Handle<Label> rewardName;
  Handle<Label> rewardDesc;
  Handle<Label> dayLabel;
  Handle<Node> moveRoot;  // [optional]
  Handle<Button> canTake;
  Handle<Node> received;
  int day = -1;

  void Apply(const Ref<EventAttendanceInfo>& record, const Ref<AttendanceReward>& reward, int dayIndex);
  void ReqReward();

 private:
  void OnEnable() override;
  void ShowPicture();
  Ref<AttendanceReward> data;
};

// "EventAttendancePopup": an event's calendar of days, each taken by itself once the player has come that often.
class EventAttendancePopup : public ScenePopupController {
 public:
  Handle<Node> mainImg;       // [optional] the scene's own pictures
  Handle<Node> popupBoxRoot;  // [optional]
  Handle<Node> illustRoot;    // [optional]
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> timer;
  List<Handle<EventAttendanceReward>> rewards;
  Handle<EventAttendanceReward> wideReward;
  Handle<Node> gridDummyObject;
  Handle<LayoutContainer> rewardGrid;
  Handle<CardIllustration> cardIllustration;  // [optional]
  Ref<UserInfo> user;
  Ref<MasterEventAttendance> info;
  Ref<EventAttendanceInfo> cea;
  List<Handle<LayoutContainer>> tables;  // [no-reflect] laid out again when the event's looks move a widget
  Ref<MasterMileageShopItem> mmsi;       // a mileage shop item; nothing on the board sets or reads it

  void Init(const Ref<UserInfo>& player, const Ref<EventAttendanceInfo>& record);
  void UpdateUI();
  void ReqAttendancePresent(int dayIndex);

 private:
  void OnEnable() override;
  void OnCreate() override;
  Routine UpdateTimer();
  bool initialized = false;
};
