#pragma once

#include "platform/scene/node.h"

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
