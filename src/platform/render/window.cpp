/*
 * Runs the desktop window through SDL: it starts video, creates the OpenGL ES context, turns
 * system events into the game's own and puts finished pictures on screen. Start has to succeed
 * before anything else works, and FitScreen then sets the game's area, on which both pointer
 * positions and drawing depend. Poll and the show methods share two flags, one for whether the
 * window still shows the last picture and one for whether the back buffer holds it; they decide
 * between a full swap and copying the changed boxes.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include "platform/render/gl/gl_device.h"
#include "platform/render/part_present.h"
#include "platform/render/screen.h"

namespace {

using Kind = WindowEvent::Kind;

constexpr float kWidestAspect = 0.75f;
// Above this share of the picture a swap costs no more than copying the changed boxes.
constexpr double kMostPartShown = 0.5;

// Left to itself the library falls back on drivers that show nothing.
bool StartVideo() {
  // SDL_GetHint also reads the environment variable of that name, so a driver chosen by the user
  // counts here.
  const bool driver_chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
  if (!driver_chosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
  // Probing for a Wayland session that is not there would print a complaint of its own.
  const bool x11_only = !driver_chosen && !SDL_getenv("WAYLAND_DISPLAY");
  if (x11_only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // The hint was for this start alone; left set, it would look like a chosen driver the next time.
  if (x11_only) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started) return false;
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  // A driver that shows nothing is accepted when it was asked for, which is how OpenOffscreen gets
  // through.
  if (driver_chosen || (driver != "offscreen" && driver != "dummy")) return true;
  // Undone here because the caller records a failed start and its destructor will not quit video.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

std::optional<WindowEvent> KeyEvent(const SDL_KeyboardEvent& key) {
  switch (key.keysym.sym) {
    case SDLK_BACKSPACE: return WindowEvent{.kind = Kind::Backspace};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return WindowEvent{.kind = Kind::Enter};
    case SDLK_ESCAPE:
    // Holding the key goes back one step, not one for each repeat; Backspace and Enter do repeat.
    case SDLK_AC_BACK: return key.repeat ? std::nullopt : std::optional(WindowEvent{.kind = Kind::Back});
    default: break;
  }
  if (key.keysym.sym != SDLK_v || !(key.keysym.mod & KMOD_CTRL)) return std::nullopt;
  // SDL hands over ownership of the clipboard text, so it has to be released with SDL_free.
  const std::unique_ptr<char, decltype(&SDL_free)> pasted(SDL_GetClipboardText(), SDL_free);
  return WindowEvent{.kind = Kind::Text, .text = Text::Repair(pasted ? pasted.get() : "")};
}

// Each pair shares one kind, and the event that leaves down at its default of false is the
// opposite one.
std::optional<WindowEvent> StateEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowEvent{.kind = Kind::Focus, .down = true};
    case SDL_WINDOWEVENT_FOCUS_LOST: return WindowEvent{.kind = Kind::Focus};
    case SDL_WINDOWEVENT_MINIMIZED: return WindowEvent{.kind = Kind::Pause, .down = true};
    case SDL_WINDOWEVENT_RESTORED: return WindowEvent{.kind = Kind::Pause};
    default: return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height) {
  std::unique_ptr<Window> window(new Window);
  // If Start throws, the window is already a complete object, so its destructor releases whatever
  // was created.
  window->Start(title, width, height, false);
  window->FitScreen();
  return window;
}

std::unique_ptr<Window> Window::OpenOffscreen() {
  // Override priority is needed to win over a driver named in the environment.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  const ScopeExit restore([] { SDL_ResetHint(SDL_HINT_VIDEODRIVER); });
  std::unique_ptr<Window> window(new Window);
  window->Start("", 1, 1, true);
  return window;
}

void Window::Start(const std::string& title, int width, int height, bool offscreen) {
  // Otherwise SDL would report a touch a second time as a mouse press.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The click that brings the window to the front also counts as a press in the game.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (offscreen) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // nobody would read the quit event
  video_started_ = StartVideo();
  if (!video_started_) throw Error("There is no display to open a window on.");
  // A laptop's screen is often lower than the window asked for; the off-screen driver's made-up one is no screen.
  const bool on_screen = !offscreen && std::string_view(SDL_GetCurrentVideoDriver()) != "offscreen";
  if (SDL_Rect room; on_screen && SDL_GetDisplayUsableBounds(0, &room) == 0 && room.h < height) {
    const int fitting = room.h * 19 / 20;  // leaves room for the title bar
    // Width first, as it needs the old height: 720 x 1280 on a usable height of 1000 becomes 534 x
    // 950.
    width = width * fitting / height;
    height = fitting;
  }

  // SDL reads these attributes when it creates the window and the context, so they come before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  for (SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) SDL_GL_SetAttribute(channel, 8);
  const Uint32 manner = offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | manner);
  if (window_) context_ = SDL_GL_CreateContext(window_);
  // Covers a failed window as well, since the context is then still null.
  if (!context_) throw Error(Format("OpenGL ES 3 is not available: {0}", SDL_GetError()));
  SDL_GL_SetSwapInterval(1);
  SDL_SetWindowMinimumSize(window_, std::min(width, 180), std::min(height, 320));
  // The context has to exist and be current by now; SDL makes a new one current.
  device_ = std::make_unique<GlDevice>();
  if (offscreen) return;
  part_present_ = PartPresent::ForCurrentContext();
  // The desktop's own size, not a change of display mode: the game keeps its bars beside a wide display.
  Screen::SetFullScreenApplier([window = window_](bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Log::Warning("The window cannot change to {0}: {1}", on ? "full screen" : "a window", SDL_GetError());
    }
  });
}

// Goes backwards through Start. The full-screen hook holds the bare window pointer and is cleared
// first, and the two graphics helpers go while their context still exists.
Window::~Window() {
  Screen::SetFullScreenApplier({});
  part_present_.reset();
  device_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::FitScreen() {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // A drawable of 1600 x 1000 uses 1000 * 0.75 = 750 columns, with a bar of 425 on each side; a
  // narrower one is used whole.
  const int used = std::min(width, FloorToInt(static_cast<float>(height) * kWidestAspect));
  pixel_size_ = {static_cast<float>(width), static_cast<float>(height)};
  area_ = {static_cast<float>((width - used) / 2), 0, static_cast<float>(used), pixel_size_.y};
  Screen::SetSize(used, height);
}

// Moves the origin to the lower left corner of the game's area. With that 1600 x 1000 drawable,
// shares of 0.5 and 0.25 give x = 800 - 425 = 375 and y = 750. Points over the left bar have a
// negative x.
Vec2 Window::ToScreen(float share_x, float share_y) const {
  return {share_x * pixel_size_.x - area_.x, (1 - share_y) * pixel_size_.y};
}

// Mouse positions come in window units, which on a high-density display are not pixels, hence the
// detour over shares. The half aims at the middle of the unit.
Vec2 Window::MousePoint(int x, int y) const {
  int width = 1, height = 1;
  SDL_GetWindowSize(window_, &width, &height);
  return ToScreen((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                  (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
}

std::vector<WindowEvent> Window::Poll() {
  std::vector<WindowEvent> events;
  const auto add = [&events](std::optional<WindowEvent> event) {
    if (event) events.push_back(std::move(*event));
  };
  for (SDL_Event event; SDL_PollEvent(&event);) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        mouse_down_ = event.type == SDL_MOUSEBUTTONDOWN;
        add({{.point = MousePoint(event.button.x, event.button.y), .down = mouse_down_}});
        break;
      case SDL_MOUSEMOTION:
        // The mouse reports as finger 0, so its movement is dropped while a real finger holds that
        // slot.
        if (!fingers_[0]) add({{.point = MousePoint(event.motion.x, event.motion.y), .down = mouse_down_}});
        break;
      case SDL_MOUSEWHEEL: {
        const Vec2 point = MousePoint(event.wheel.mouseX, event.wheel.mouseY);
        add({{.kind = Kind::Wheel, .point = point, .amount = event.wheel.preciseY}});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (SDL_GetTouchDeviceType(event.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;  // a touchpad is a mouse
        const std::optional<int64_t> name = event.tfinger.fingerId;
        // A new finger takes the first free slot; a moving or lifted one looks up its own name.
        // With both slots taken a third finger is ignored, and so is its later movement, as its
        // name is not found.
        const auto slot = std::ranges::find(fingers_, event.type == SDL_FINGERDOWN ? std::nullopt : name);
        if (slot == fingers_.end()) break;
        *slot = event.type == SDL_FINGERUP ? std::nullopt : name;
        add({{.finger = static_cast<int>(slot - fingers_.begin()),
              .point = ToScreen(event.tfinger.x, event.tfinger.y),
              .down = slot->has_value()}});
        break;
      }
      case SDL_TEXTINPUT: add({{.kind = Kind::Text, .text = Text::Repair(event.text.text)}}); break;
      case SDL_KEYDOWN: add(KeyEvent(event.key)); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          FitScreen();
          // A resized back buffer no longer matches the last picture, so the next partial showing
          // has to copy it whole.
          back_kept_ = false;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) shown_ = false;
        add(StateEvent(event.window));
        break;
      case SDL_APP_LOWMEMORY: add({{.kind = Kind::LowMemory}}); break;
      case SDL_QUIT: add({{.kind = Kind::Quit}}); break;
      default: break;
    }
  }
  // Runs even when no event came, since the time-out has to be noticed while nothing happens.
  FollowScreenSleep(events);
  return events;
}

void Window::FollowScreenSleep(const std::vector<WindowEvent>& events) {
  const double now = Clock::MonotonicSeconds();
  const auto isInput = [](const WindowEvent& event) {
    return event.kind != Kind::Focus && event.kind != Kind::Pause && event.kind != Kind::LowMemory &&
           event.kind != Kind::Quit;
  };
  if (std::ranges::any_of(events, isInput)) sleep_guard_.Input(now);
  const bool allowed = sleep_guard_.MaySleep(now);
  // Empty before the first call, so it matches neither answer and the system is told once at the
  // start.
  if (screen_saver_allowed_ == allowed) return;
  screen_saver_allowed_ = allowed;
  allowed ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver();
}

void Window::Show(Surface& picture) {
  device_->CopyToWindow(picture, area_, ToInt32(pixel_size_.x), ToInt32(pixel_size_.y));
  const GlDevice::DriverCall call(*device_);
  SDL_GL_SwapWindow(window_);
  shown_ = true;
  // The contents of the back buffer are undefined after a swap.
  back_kept_ = false;
  showed_in_part_ = false;
}

// Falls back on Show unless every condition for a partial copy holds. For a picture of 750 x 1000
// the boxes may add up to 375000 pixels; where boxes overlap, the shared pixels count twice.
void Window::ShowChanged(Surface& picture, std::span<const PixelBox> changed) {
  const bool pixelForPixel =
      area_.width == static_cast<float>(picture.Width()) && area_.height == static_cast<float>(picture.Height());
  int64_t area = 0;
  for (const PixelBox& box : changed) area += box.Area();
  const double most = kMostPartShown * static_cast<double>(picture.Width()) * picture.Height();
  if (!part_present_ || !shown_ || changed.empty() || !pixelForPixel || static_cast<double>(area) > most) {
    Show(picture);
    return;
  }
  // After a swap the back buffer holds nothing known, but the window still shows the last picture whole.
  if (back_kept_) {
    device_->CopyToWindow(picture, area_, changed);
  } else {
    // The whole picture goes into the back buffer, though just the boxes are put on screen below.
    device_->CopyToWindow(picture, area_, ToInt32(pixel_size_.x), ToInt32(pixel_size_.y));
  }
  std::vector<PixelBox> inWindow;
  const int left = ToInt32(area_.Left());
  const int top = ToInt32(area_.Top());
  for (const PixelBox& box : changed) {
    // Boxes count rows from the bottom, the window from the top: in a window 1000 high, rows 20 to
    // 60 become 940 to 980.
    inWindow.push_back({left + box.left, top - box.top, left + box.right, top - box.bottom});
  }
  const GlDevice::DriverCall call(*device_);
  part_present_->Copy(inWindow);
  // Without a swap the back buffer stays as it is, so the next call can update the changed boxes
  // alone.
  back_kept_ = true;
  showed_in_part_ = true;
}

std::optional<Image> Window::ReadShown() {
  if (!part_present_) return std::nullopt;
  return part_present_->ReadShown(ToInt32(pixel_size_.x), ToInt32(pixel_size_.y));
}
