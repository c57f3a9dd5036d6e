#pragma once

#include "platform/render/draw_list.h"

class Camera;

// What a drawable draws on. The list is ready for it: its node's transform, its clip and its material's look are set.
class Canvas {
 public:
  explicit Canvas(DrawList& target) : list(target) {}

  DrawList& list;
  const Camera* camera = nullptr;
  Color tint;               // its colour and its material's, with the alpha and shade that it inherits
  float pixelsPerUnit = 1;  // of its node's space, as the camera sees it

  Rgba8 Tinted(const Color& color = {}) const { return Rgba8::From(color * tint); }
};
