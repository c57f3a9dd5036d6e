#pragma once

#include "platform/render/camera.h"
#include "platform/render/draw_queue.h"

// What lies under a point of the screen, and through which camera.
struct PointerHit {
  Handle<Node> node;  // empty when nothing does
  Handle<Camera> camera;
};

// Asks the cameras from front to back, each for its widgets and then for its listening colliders. What is on or below
// `ignored` does not count.
PointerHit FindPointerHit(Vec2 point, const Handle<Node>& ignored = {});
