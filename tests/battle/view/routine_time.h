#pragma once

// How far a routine's measured length may run over the sum of its waits: each wait ends on a whole frame.
inline constexpr float kTimeSlack = 0.05f;  // stepping frames of 10 ms
// Stepping by FrameClock::kFixedStep moves the clock two frames of 1/60 s at a time, further still at the battle's
// speed, so a routine's end is seen up to one such stride later.
inline constexpr float kFixedStepTimeSlack = 0.07f;
