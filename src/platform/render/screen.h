#pragma once

#include "platform/scene/geometry.h"

// The area the game is shown in. Points on it are pixels from its lower left corner. It is 540 x 960 until a window or
// a test says otherwise.
namespace Screen {

constexpr float kDesignWidth = 540;
constexpr float kDesignHeight = 960;
constexpr float kDesignUnitsPerWorldUnit = 480;

int Width();
int Height();
Vec2 Size();
void SetSize(int width, int height);  // also makes all of it safe

// The part that no notch or rounded corner covers.
Rect SafeArea();
void SetSafeArea(const Rect& area);

// Pixels to a design unit: the largest scale at which 540 x 960 still fits.
float Scale();
// The whole screen in design units, with the origin in the middle: 720 x 960 at 3:4, 540 x 1260 at 9:21.
Rect DesignRect();

// Below 1 the picture is drawn with fewer pixels and stretched. Sizes and points stay as they are.
float RenderScale();
void SetRenderScale(float scale);

// Whether the game fills the whole display. The window applies a change; without one only the flag moves.
bool IsFullScreen();
void SetFullScreen(bool on);
void SetFullScreenApplier(std::function<void(bool on)> apply);  // empty when the window goes

}  // namespace Screen
