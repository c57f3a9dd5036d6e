#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Widget;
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

 protected:
  void OnCreate() override;
};
