#pragma once

#include "platform/scene/component.h"
#include "platform/widgets/input.h"

class ScenePopupController;

// A holder around a hero of a battle's board that shows the hero's information box while it is pressed, the hero as
// the arena plays it: at its highest grade and level, with its skills raised. A drag lets the box go.
class PvPArenaCardHolder : public Component, public PointerListener {
 public:
  static constexpr float kPressedScale = 0.95f;

  // Takes presses or lets them through to what lies under it: the holder stands on every board, held only where the
  // match offers it.
  void SetHoldable(bool holdable);

  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;

 protected:
  void OnCreate() override;

 private:
  void Release();

  Handle<ScenePopupController> screen_;
};
