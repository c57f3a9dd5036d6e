#pragma once

// How far a routine's measured length may run over the sum of its waits, on frames of 10 ms: each wait ends on a
// whole frame.
inline constexpr float kTimeSlack = 0.05f;
