#pragma once

#include "platform/scene/routine.h"

// Routines that run an action later. The caller starts them on a component, and they end with its other routines.
namespace ClientUtil {

Routine DelayAction(float sec, Callback action);  // game time
// With 0 frames, a condition that is false or a time that has come, the action runs within the start.
Routine DelayAction(int frameCount, Callback action);
Routine DelayAction(std::function<bool()> delayWhile, Callback action);
Routine DelayAction(DateTime endTime, Callback action);  // by the server clock, looked at once a second

// The first run comes after one gap.
Routine LoopAction(float gap, Callback action);

}  // namespace ClientUtil
