#pragma once

#include "platform/render/canvas.h"
#include "platform/render/draw_queue.h"

// Turns what one camera sees of a queue into triangles. This is all of drawing that needs no OpenGL.
class Painter {
 public:
  // For a picture of `pixels` (width, height). A drawable that fails is logged and left out. Good until the next call.
  const DrawList& Paint(const DrawQueue& queue, const Camera& camera, Vec2 pixels);

 private:
  // A clip region of the queue as the list knows it.
  struct KnownClip {
    int index = -1;
    Rect footprint;  // all that shows through it
  };

  void Choose(const DrawQueue& queue, const Camera& camera);
  void Prepare(const DrawQueue::Item& item, Canvas& canvas);
  const KnownClip& Clip(const DrawQueue& queue, int region);
  // The upright rectangle around a node's rectangle on the picture, which spans -1..1.
  Rect Footprint(const Node& node, const Rect& rect) const;
  // Whether the whole of `rect` lies nearer than the near plane or behind the camera, where nothing of it is seen.
  bool IsBehind(const Node& node, const Rect& rect) const;
  float PixelsPerUnit(const Mat4& to_world) const;

  DrawList list_;
  Mat4 view_projection_;
  float pixels_per_world_unit_ = 1;  // at a distance of 1
  Vec2 picture_pixels_;              // the picture's size
  float nearest_ = 0.1f;             // the least distance at which anything is seen
  bool perspective_ = false;
  std::vector<const DrawQueue::Item*> chosen_;
  std::vector<KnownClip> clips_;
};
