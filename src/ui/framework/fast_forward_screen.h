#pragma once

#include "ui/framework/scene_popup_controller.h"

// A screen whose presentation the player may hurry by holding a finger down: the hub's fast mode is on while it is
// open, and off again once it closes.
class FastForwardScreen : public ScenePopupController {
 public:
  using ScenePopupController::Open;
  void Open(const PopupListener& listener) override;
  void Close() override;
};
