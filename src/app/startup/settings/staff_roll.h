#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class ScrollView;

// Credits that roll up by themselves, to music of their own: the list rises until its end reaches the bottom of the
// window, and stops there. The music that played before comes back when the roll is hidden.
//   <ScrollView id="roll" draggable="false" component="StaffRoll" scroll="#roll" f="36" musicClipName="BGM_TITLE">
class StaffRoll : public Component {
 public:
  Handle<ScrollView> scroll;
  float f = 1;                   // units a second
  std::string musicClipName;     // none keeps what plays
  std::string oriMusicClipName;  // what played when the roll was shown

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
};

// The credits' box. Over the hub its closing is the hub's back button's; over the title, or a battle that has put the
// hub's interface away, no such button can stand, and the box's own close stands in for the back key.
class CreditPopup : public ScenePopupController {
 public:
  Handle<Node> closeBtn;  // [optional]

  // Where the hub's back button cannot stand over a screen.
  static bool NoHubBackButton();

 protected:
  void OnCreate() override;
};
