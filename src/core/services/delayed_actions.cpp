/*
 * Waits by suspending a routine, then runs the action when the routine resumes. The conditional
 * forms test before they wait.
 */
#include "core/services/delayed_actions.h"

#include "core/server_clock.h"

namespace ClientUtil {

Routine DelayAction(float sec, Callback action) {
  co_await Seconds(sec);
  action();
}

Routine DelayAction(int frameCount, Callback action) {
  if (frameCount > 0) co_await Frames(frameCount);
  action();
}

Routine DelayAction(std::function<bool()> delayWhile, Callback action) {
  while (delayWhile()) co_await NextFrame();
  action();
}

// The clock is read anew in each round, so a server time set meanwhile moves the moment of the
// action.
Routine DelayAction(DateTime endTime, Callback action) {
  while (Util::GetServerTime() < endTime) co_await Seconds(1);
  action();
}

Routine LoopAction(float gap, Callback action) {
  while (true) {
    co_await Seconds(gap);
    action();
  }
}

}  // namespace ClientUtil
