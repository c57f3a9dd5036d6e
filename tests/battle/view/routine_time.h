#pragma once

#include "platform/scene/clock.h"

// How far a routine's measured length may run over the sum of its waits: each wait ends on a whole frame.
inline constexpr float kTimeSlack = 0.05f;  // on frames of 10 ms
// On the game's fixed step of 20 ms, twice that frame, a routine may run over by one more of its frames.
inline constexpr float kFixedStepTimeSlack = kTimeSlack + FrameClock::kFixedStep;
