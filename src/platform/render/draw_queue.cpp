/*
 * Flattens the active scene trees into one list, back to front. Visit takes a node before its
 * children and passes the scope down by value, so siblings do not see each other's changes.
 * Collect then sorts, and ties keep the order of the walk.
 */
#include "platform/render/draw_queue.h"

#include "platform/scene/scene.h"

namespace {

constexpr float kInvisibleAlpha = 0.002f;

}  // namespace

void DrawQueue::Collect() {
  items_.clear();
  clips_.clear();
  sheets_ = 0;
  DrawScope outermost;
  outermost.queue = this;
  for (Handle<Node> root : Scenes::Roots(Search::ActiveOnly)) Visit(*root, outermost);

  const auto order = [](const Item& item) -> const DrawOrder& { return item.scope.order; };
  if (!std::ranges::is_sorted(items_, {}, order)) std::ranges::stable_sort(items_, {}, order);
}

int DrawQueue::AddClip(const ClipRegion& region) {
  clips_.push_back(region);
  return static_cast<int>(clips_.size()) - 1;
}

void DrawQueue::Visit(const Node& node, DrawScope scope) {
  for (const Ref<Component>& component : node.ComponentView()) {
    Drawable* drawable = component->AsDrawable();
    if (!drawable) continue;
    drawable->Enter(scope);
    if (drawable->IsRunning()) {
      items_.push_back({drawable, &node, scope});
      drawable->Place(items_.back().scope);
    }
    // Taken after the item is stored, so a fade dims later components and children but not the
    // drawable that set it.
    scope.alpha *= std::exchange(scope.fade, 1);
  }
  if (scope.alpha < kInvisibleAlpha) return;
  for (const Ref<Node>& child : node.ChildView()) {
    if (child->IsActive()) Visit(*child, scope);
  }
}
