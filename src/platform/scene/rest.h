#pragma once

// Whether the screen is at rest: the pointer and the keys have been left alone for `kSeconds`. A screen's idle motions,
// a sway, a pulse, drifting particles, are marked `ambient`: they hold still while it rests, so that a screen that
// nobody touches draws nothing, and go on from where they stood at the next touch.
namespace ScreenRest {

constexpr double kSeconds = 5;

bool AtRest();
// The input calls this at the start of each frame.
void SetAtRest(bool atRest);

}  // namespace ScreenRest
