#pragma once

#include <optional>

// How long the screen stays awake without input before the system may dim it, lock it or start its screen saver.
// While the player touches, types or moves the mouse the system is kept from it; after the time-out without input it
// may sleep again. Without a time-out the system decides alone.
namespace ScreenSleep {

void SetTimeout(std::optional<double> seconds);
std::optional<double> Timeout();

// Follows the input. The window tells it of every input and asks it on each poll, with the monotonic time in seconds.
class Guard {
 public:
  explicit Guard(double now) : lastInput_(now) {}  // the time runs from the start until the first input

  void Input(double now) { lastInput_ = now; }
  // Whether the system may sleep now.
  bool MaySleep(double now) const { return !Timeout() || now - lastInput_ >= *Timeout(); }

 private:
  double lastInput_;
};

}  // namespace ScreenSleep
