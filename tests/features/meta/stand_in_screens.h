#pragma once

#include "data/player/event_records.h"
#include "ui/framework/scene_popup_controller.h"

// Stands for the board-dice event's board, which a link opens by its scene's name.
class StandInBoardDice : public ScenePopupController {
 public:
  Ref<UserInfo> player;

  void Apply(Ref<UserInfo> user) { player = user; }
};

// Stands for the event attendance board, which a link opens by its scene's name. It notes what it was given.
class StandInAttendanceBoard : public ScenePopupController {
 public:
  Ref<EventAttendanceInfo> board;

  void Init(Ref<UserInfo> user, Ref<EventAttendanceInfo> attendance) { board = attendance; }
};
