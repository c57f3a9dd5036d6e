#pragma once

#include "battle/model/message_type.h"
#include "battle/rules/components/extra_component.h"
#include "platform/scene/routine.h"

class GameView;
struct GameMessage;

// What a file of the battle screen's routines lists at file scope, so that the message loop finds them by type
// (GameView::FindRoutine):
//   const RoutineRows rows{{MessageType::Heal, &GameView::Heal}};
//   const RoutineRows rules{{ComponentType::Gas, &GameView::Gas}};
class RoutineRows {  // [no-reflect]
 public:
  using MessageRoutine = Routine (GameView::*)(Ref<GameMessage>);
  struct MessageRow {
    MessageType type;
    MessageRoutine routine;
  };
  struct ComponentRow {
    ComponentType type;
    MessageRoutine routine;
  };

  RoutineRows(std::initializer_list<MessageRow> rows);
  RoutineRows(std::initializer_list<ComponentRow> rows);
};
