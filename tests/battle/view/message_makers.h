#pragma once

#include "battle/model/game_message.h"

// Loose messages for the battle screen's tests to play.
inline Ref<GameMessage> Message(MessageType type, int param1 = 0) {
  const auto message = New<GameMessage>(type);
  message->Param1 = param1;
  return message;
}

// A message that only waits, `seconds` of game time.
inline Ref<GameMessage> Wait(float seconds, int param1 = 0) {
  return Message(MessageType::Wait, param1)->Set("Time", seconds);
}
