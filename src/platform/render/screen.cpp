/*
 * Holds the screen's size, safe area, render scale and full-screen flag as globals behind free
 * functions; the design scale and rectangle are worked out from the size at each call.
 */
#include "platform/render/screen.h"

namespace Screen {
namespace {

Vec2 size{kDesignWidth, kDesignHeight};
Rect safe_area{0, 0, kDesignWidth, kDesignHeight};
float render_scale = 1;
bool full_screen = false;
std::function<void(bool)> full_screen_applier;

}  // namespace

int Width() { return static_cast<int>(size.x); }
int Height() { return static_cast<int>(size.y); }
Vec2 Size() { return size; }

void SetSize(int width, int height) {
  // At least one pixel a side keeps Scale above zero, since DesignRect divides by it.
  size = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
  safe_area = {0, 0, size.x, size.y};
}

Rect SafeArea() { return safe_area; }
void SetSafeArea(const Rect& area) { safe_area = area; }

float Scale() { return std::min(size.x / kDesignWidth, size.y / kDesignHeight); }

Rect DesignRect() {
  // At 1080 x 1440 the scale is min(2, 1.5) = 1.5, so this gives 720 x 960.
  const Vec2 design = size / Scale();
  return {-design.x / 2, -design.y / 2, design.x, design.y};
}

float RenderScale() { return render_scale; }
void SetRenderScale(float scale) { render_scale = Clamp(scale, 0.1f, 1); }

bool IsFullScreen() { return full_screen; }

void SetFullScreen(bool on) {
  full_screen = on;
  if (full_screen_applier) full_screen_applier(on);
}

void SetFullScreenApplier(std::function<void(bool on)> apply) { full_screen_applier = std::move(apply); }

}  // namespace Screen
