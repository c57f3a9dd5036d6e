#pragma once

#include "platform/scene/tweener.h"
#include "platform/widgets/input.h"
#include "ui/framework/popup_controller.h"

// Blocks all input, with a spinner, while a server call runs. From the template <ServerWaitBox>.
class PacketWaitBox : public PopupController {
 public:
  Handle<Tweener> fadeIn;  // [optional]

  bool CanClose() override { return false; }

 protected:
  void OnEnable() override {
    PopupController::OnEnable();
    if (fadeIn) fadeIn->Replay();
  }
};

// Blocks all touches unseen. From the template <InvisibleWaitBox>.
class WaitBox : public PopupController, public PointerListener {
 public:
  bool mPressed = false;  // a touch is held on it

  void Press() { mPressed = true; }
  void Release() { mPressed = false; }
  void OnPress(bool down) override { mPressed = down; }

 protected:
  void OnDisable() override { Release(); }
};
