#pragma once

#include <span>

#include "platform/device/screen_sleep.h"
#include "platform/render/image.h"
#include "platform/render/surface.h"
#include "platform/scene/geometry.h"

class GlDevice;
class PartPresent;
class Surface;
struct SDL_Window;

// Something the player or the desktop did. Points are in pixels of Screen.
struct WindowEvent {
  enum class Kind {
    Pointer,  // finger, point, down; the mouse is finger 0, and also reports while it is up
    Wheel,    // point, amount: notches away from the player
    Text,     // typed or pasted
    Backspace,
    Enter,
    Back,
    Focus,  // down: it was gained
    Pause,  // down: minimised
    LowMemory,
    Quit,
  };

  Kind kind = Kind::Pointer;
  int finger = 0;
  Vec2 point;
  bool down = false;
  float amount = 0;
  std::string text;
};

// The desktop window with its OpenGL context. There is one at a time. The game is shown in the middle of it, between
// black bars once the window is wider than 3:4.
class Window {
 public:
  // Both throw, with one line fit for the player, where there is no display or no OpenGL ES 3.
  // Sets the size of Screen, and keeps it up to date.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height);
  // Only a context, for pictures. It needs no display.
  static std::unique_ptr<Window> OpenOffscreen();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GlDevice& Device() { return *device_; }
  std::vector<WindowEvent> Poll();
  // Stretches the picture over the game's area.
  void Show(Surface& picture);
  // The same, for a picture that differs from the one shown last only in these boxes (none: anywhere). Where the window
  // system can put part of the window on screen, and the picture goes over pixel for pixel, only the boxes are copied
  // and shown, unless they are most of the picture.
  void ShowChanged(Surface& picture, std::span<const PixelBox> changed);
  // Whether the last picture was shown in part, and what the window system shows (from the lower left), where it can.
  bool ShowedInPart() const { return showed_in_part_; }
  std::optional<Image> ReadShown();
  // Until the first picture is shown, and again once the desktop has lost what the window showed.
  bool NeedsShowing() const { return !shown_; }
  Vec2 PixelSize() const { return pixel_size_; }

 private:
  Window() = default;
  void Start(const std::string& title, int width, int height, bool offscreen);
  void FitScreen();
  // From a share of the window's size, measured from its upper left corner.
  Vec2 ToScreen(float share_x, float share_y) const;
  Vec2 MousePoint(int x, int y) const;
  // Keeps the screen saver off while the player is busy, and lets it come after the time-out without input.
  void FollowScreenSleep(const std::vector<WindowEvent>& events);

  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<GlDevice> device_;
  std::unique_ptr<PartPresent> part_present_;
  bool back_kept_ = false;  // the back buffer holds the picture shown last, as it does after a copy but not a swap
  bool showed_in_part_ = false;
  Vec2 pixel_size_;
  Rect area_;  // of the game, in pixels
  bool shown_ = false;
  bool mouse_down_ = false;
  std::array<std::optional<int64_t>, 2> fingers_;  // the system's names for the fingers that are down
  ScreenSleep::Guard sleep_guard_{Clock::MonotonicSeconds()};
  std::optional<bool> screen_saver_allowed_;  // as last told to the system
};
