#pragma once

#include "data/player/event_records.h"
#include "ui/framework/scene_popup_controller.h"

// Stands for the board-dice event's board, which a link opens by its scene's name.
class StandInBoardDice : public ScenePopupController {
 public:
  Ref<UserInfo> player;

  void Apply(Ref<UserInfo> user) { player = user; }
};
