#pragma once

#include <utility>

#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "platform/scene/clock.h"
#include "testing.h"

// How far a routine's measured length may run over the sum of its waits: each wait ends on a whole frame.
inline constexpr float kTimeSlack = 0.05f;  // stepping frames of 10 ms
// Stepping by FrameClock::kFixedStep moves the clock two frames of 1/60 s at a time, further still at the battle's
// speed, so a routine's end is seen up to one such stride later.
inline constexpr float kFixedStepTimeSlack = 0.07f;

// Seconds of game time until the routine ends on the view, `step` moving the clock; about `limit` when it does not.
template <class Step>
float RoutineSeconds(GameView& view, Routine routine, float limit, Step step) {
  const RoutineHandle running = view.StartRoutine(std::move(routine));
  const double start = FrameClock::Now();
  while (running.IsRunning() && FrameClock::Now() - start < limit) step();
  return static_cast<float>(FrameClock::Now() - start);
}

// The same for the routine that the message loop finds for the message's type; 0 when none plays it.
template <class Step>
float MessageSeconds(GameView& view, const Ref<GameMessage>& message, float limit, Step step) {
  const GameView::MessageRoutine routine = GameView::FindRoutine(message->Type);
  EXPECT_TRUE(routine) << "no routine plays " << EnumName(message->Type);
  return routine ? RoutineSeconds(view, (view.*routine)(message), limit, step) : 0;
}
