#pragma once

#include <span>

#include "platform/render/image.h"
#include "platform/render/surface.h"

// Puts some boxes of the window's back buffer on screen and leaves the rest of the window as it was, where the window
// system offers such a copy for the current context. Unlike a swap, the copy leaves the back buffer as it is, so the
// next frame needs to draw into it only what changed.
class PartPresent {
 public:
  // None where the current context's window system has no such copy.
  static std::unique_ptr<PartPresent> ForCurrentContext();
  virtual ~PartPresent() = default;

  // Boxes in pixels of the window, from its lower left corner.
  virtual void Copy(std::span<const PixelBox> boxes) = 0;
  // What the window system shows in the window, from its lower left corner, as `GlDevice::ReadWindow` gives the back
  // buffer: the check that what was copied is what the window shows.
  virtual Image ReadShown(int width, int height) = 0;
};
