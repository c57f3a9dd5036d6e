#pragma once

#include "platform/scene/node.h"

// The switch between normal and fast battles. The chosen speed holds for as long as the switch is shown.
class SpeedChanger : public Component {
 public:
  static constexpr float kFastSpeed = 1.3f;

  Handle<Node> on;

  void OnSpeedChange();

 protected:
  void OnEnable() override { ApplySpeed(); }
  void OnDisable() override { FrameClock::SetScale(1); }

 private:
  void SpeedChange();
  void ApplySpeed();
};
