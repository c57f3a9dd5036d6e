#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Label;
class Picture;
class Sprite;
class Widget;
struct MasterNewUserPresent;
struct MasterNewUserPresentType;
struct UserInfo;

// What a first store purchase brings, and its claim once the purchase is made. The scene "FirstPurchaseEventPopup".
class FirstPurchaseEventPopup : public ScenePopupController {
 public:
  Handle<ItemBox> rewardTemplate;
  Handle<Node> grid;
  Handle<Widget> rootPanel;
  Handle<Button> reqRewardBtn;
  Handle<Node> closeBtn;
  Ref<UserInfo> user;

  void Apply(const Ref<UserInfo>& player);
  void UpdateBtnState();
  void ReqReward();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // Its own close is `closeBtn`, shown only while there is nothing to claim; else the hub's back button closes it.
  bool HaveOwnClose() override { return closeBtn && closeBtn->IsActive(); }

 protected:
  void OnCreate() override;

 private:
  void NameTheGift(const Handle<ItemBox>& box);
};

// One day's tile of the welcome gifts: its day, gift and note, its picture (one of several at random), and whether it
// was received, is today's, or stands out.
class NewUserPresentItem : public Component {
 public:
  Handle<Label> title;
  Handle<Label> label;
  Handle<Label> label2;
  Handle<Sprite> box;
  Handle<Sprite> imgSprite;  // [optional] when the picture is missing
  Handle<Picture> img;
  Handle<Node> selected;
  Handle<Node> received;
  Handle<Node> arrow;
  Handle<Node> Highlight;  // [optional]
  List<std::string> randomImgs;

  void Apply(const Ref<MasterNewUserPresent>& day, int currentDay, Color futureColor, Color pastColor,
             const Ref<UserInfo>& user);

 protected:
  void OnEnable() override;  // a tile shown again draws a new picture of its several

 private:
  void ShowImage(const std::string& name);
};

// The welcome gifts of a new player: a tile for each day of the player's plan, the days received tinted, today's
// marked until its gift is taken, and the time to the next gift. Hidden for a player without a day of a plan.
class NewUserPresent : public Component {
 public:
  Handle<Label> timer;
  Handle<Label> defaultDesc;
  Handle<Label> desc;  // [optional]
  Color futureItemColor{1, 1, 1, 1};
  Color pastItemColor{0.45f, 0.45f, 0.5f, 1};
  Ref<UserInfo> user;
  List<Handle<NewUserPresentItem>> items;
  Ref<MasterNewUserPresentType> masterType;
  List<Ref<MasterNewUserPresent>> masterDatas;

  void Apply(const Ref<UserInfo>& player);
  void UpdateUI();

 protected:
  void OnEnable() override;

 private:
  Routine UpdateTimer();
};

// "NewUserPresentPopup", from the hub: the welcome gifts and today's to take.
class NewUserPresentPopup : public ScenePopupController {
 public:
  Handle<NewUserPresent> panel;
  Handle<Button> takeBtn;
  Handle<Label> takeLabel;  // [optional]
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void UpdateUserInfo();
  void ReqReward();  // the take button
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};
