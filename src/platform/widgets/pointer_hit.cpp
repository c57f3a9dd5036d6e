/*
 * Finds the topmost thing under a point by collecting what would be drawn now and walking it
 * backwards for each camera that receives input. Within one camera widgets win over colliders, and
 * a hit in a nearer camera ends the search.
 */
#include "platform/widgets/pointer_hit.h"

#include "platform/physics/physics.h"
#include "platform/widgets/input.h"
#include "platform/widgets/widget.h"

namespace {

bool Listens(const Node& node) {
  return std::ranges::any_of(node.ComponentView(), [](const Ref<Component>& component) {
    return component->IsRunning() && component.Is<PointerListener>();
  });
}

bool Covers(const Camera& camera, Vec2 point, const Node& node, const Rect& rect) {
  const std::optional<Vec2> local = camera.ScreenToLocal(point, node);
  return local && !rect.IsEmpty() && rect.Contains(*local);
}

bool Catches(const DrawQueue& queue, const DrawQueue::Item& item, const Camera& camera, Vec2 point) {
  const Widget* widget = item.drawable->AsWidget();
  // Fully transparent widgets let the point through, as do those on layers that the camera does
  // not see.
  if (!widget || widget->color.a <= 0 || !camera.Sees(item.node->Layer())) return false;
  // An explicit touchable decides by itself; left unset, the node needs a running listener.
  if (!(widget->touchable ? *widget->touchable : Listens(*item.node))) return false;
  // The point has to lie within each clip of the chain, from the innermost to the outermost, where
  // the index turns negative.
  for (int index = item.scope.clip; index >= 0; index = queue.Clip(index).outer) {
    if (!Covers(camera, point, *queue.Clip(index).node, queue.Clip(index).rect)) return false;
  }
  return Covers(camera, point, *item.node, widget->LocalRect().Grown(widget->touchMargin, widget->touchMargin));
}

}  // namespace

PointerHit FindPointerHit(Vec2 point, const Handle<Node>& ignored) {
  const auto counts = [&ignored](const Node& node) { return !ignored || !node.IsInside(ignored); };
  DrawQueue queue;
  queue.Collect();
  List<Handle<Camera>> cameras = Camera::All();
  cameras.Reverse();
  for (Handle<Camera> camera : cameras) {
    if (!camera->receivesInput) continue;
    for (auto item = queue.Items().rbegin(); item != queue.Items().rend(); ++item) {
      if (Catches(queue, *item, *camera, point) && counts(*item->node)) return {item->drawable->GetNode(), camera};
    }
    for (RayHit hit : Physics::CastRayAll(camera->ScreenRay(point), Physics::kFar, camera->layerMask)) {
      const Handle<Node> node = hit.collider->GetNode();
      // A collider that does not listen is passed over and does not shield those behind it.
      if (Listens(*node) && counts(*node)) return {node, camera};
    }
  }
  return {};
}
