/*
 * Moves a node along with the pointer and keeps it within an optional limit. A drag's start stores
 * the grabbed world point in grip_, each step moves the node by the way from there to the pointer
 * and renews grip_, and the end empties it. While grip_ is empty, steps and the end do nothing.
 */
#include "platform/render/camera.h"
#include "platform/widgets/controls.h"

std::optional<Vec3> DragObject::PointerInWorld(Vec2 point) const {
  const Handle<Camera> camera = Input::PressCamera();
  if (!camera) return std::nullopt;
  // In the plane that faces the camera, so that a card which is turning over still follows.
  const Node& moved = target ? *target : *GetNode();
  return camera->ScreenToWorld(Vec3::From(point, camera->WorldToScreen(moved.WorldPosition()).z));
}

void DragObject::OnDragStart() {
  if (allowed) grip_ = PointerInWorld(Input::PressPosition());
  if (grip_) onDragStart();
}

void DragObject::OnDrag(Vec2 delta) {
  const std::optional<Vec3> pointer = grip_ && allowed ? PointerInWorld(Input::Position()) : std::nullopt;
  if (!pointer) return;
  const Handle<Node> moved = target ? target : GetNode();
  moved->SetWorldPosition(moved->WorldPosition() + (*pointer - *grip_) * Vec3::From(axes, 1));
  grip_ = pointer;

  const std::optional<Rect> bounds = limit ? Widget::BoundsOf(moved, limit) : std::nullopt;
  if (!bounds) return;
  const Rect room = limit->LocalRect();
  // On each axis a side that sticks out pushes back: bounds from -30 to 50 in a room from 0 to 100
  // give 30 + 0.
  const Vec3 back{std::max(room.Left() - bounds->Left(), 0.0f) + std::min(room.Right() - bounds->Right(), 0.0f),
                  std::max(room.Bottom() - bounds->Bottom(), 0.0f) + std::min(room.Top() - bounds->Top(), 0.0f)};
  moved->SetWorldPosition(moved->WorldPosition() + limit->GetNode()->WorldMatrix().Direction(back));
}

void DragObject::OnDragEnd() {
  if (std::exchange(grip_, {})) onDragEnd();
}

void DragObject::OnDestroy() {
  onDragStart.Clear();
  onDragEnd.Clear();
}
