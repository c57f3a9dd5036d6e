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
  Mat4 viewProjection;      // of the camera, from the world
  Vec2 picturePixels;       // the size of the picture drawn on; none where it is not known

  Rgba8 Tinted(const Color& color = {}) const { return Rgba8::From(color * tint); }
  // The size in pixels of the upright rectangle around these points of the node's space on the picture, each side at
  // most the picture's: no more of a picture drawn over them can show. The whole picture where a point lies behind
  // the camera; none where the picture's size is not known.
  Vec2 MostPixels(std::span<const Vec3> local) const;
  Vec2 MostPixels(const Rect& local) const;
};
