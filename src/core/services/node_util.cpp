/*
 * Does small jobs on nodes and the components they carry, such as resetting, searching, moving
 * between layers and stopping effects. Two recursive helpers do the walking: one carries the
 * joined names down and stops at the first match, the other visits a node before its children.
 * Both layer functions share the second and differ only in what they do to a node.
 */
#include "core/services/node_util.h"

#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/layouts.h"

namespace {

Handle<Node> FindByJoinedName(const Handle<Node>& node, std::string_view ending, const std::string& above) {
  const std::string joined = above + node->Name();
  // With Panel, Row and Icon one below the other, Icon is tested as "PanelRowIcon", so both "Icon"
  // and "RowIcon" find it. The node itself is tested before its children, so the topmost match on
  // a branch wins.
  if (joined.ends_with(ending)) return node;
  for (const Handle<Node>& child : node->Children()) {
    if (const Handle<Node> found = FindByJoinedName(child, ending, joined)) return found;
  }
  return {};
}

void VisitFamily(const Handle<Node>& node, bool includeInactive, const std::function<void(Node&)>& visit) {
  visit(*node);
  for (const Handle<Node>& child : node->Children()) {
    // An inactive child is skipped with all that is below it, even descendants that are active
    // themselves. The starting node is visited whatever its state.
    if (includeInactive || child->IsActive()) VisitFamily(child, includeInactive, visit);
  }
}

}  // namespace

namespace ClientUtil {

void InitTransform(const NodeLike& target, bool scale) {
  const Handle<Node> node = target->GetNode();
  node->SetLocalPosition({0, 0, 0});
  node->SetLocalEuler({0, 0, 0});
  if (scale) node->SetLocalScale(1);
}

Handle<Node> FindRecursive(const NodeLike& target, std::string_view findPath) {
  return FindByJoinedName(target->GetNode(), findPath, "");
}

void ClearChildObjects(const List<Handle<Node>>& list) {
  for (const Handle<Node>& node : list) {
    // Entries whose node is already gone are passed over.
    if (!node) continue;
    node->SetParent({});
    Destroy(node);
  }
}

void SetLayerRecursive(const NodeLike& target, int layer, bool includeInactive) {
  if (layer < 0 || layer > 31) {
    return Log::Error("Invalid layer value (<color=white>{0}</color>). The layer needs to be in range [0...31]", layer);
  }
  VisitFamily(target->GetNode(), includeInactive, [layer](Node& node) { node.SetLayer(layer); });
}

void ChangeLayerRecursivelySelectively(const NodeLike& target, int targetLayer, int layer, bool includeInactive) {
  VisitFamily(target->GetNode(), includeInactive, [=](Node& node) {
    if (node.Layer() == targetLayer) node.SetLayer(layer);
  });
}

void SetAlpha(const Handle<SpriteRenderer>& renderer, float alpha) { renderer->SetAlpha(alpha); }

void StopTweener(const NodeLike& target) {
  if (const Handle<Tweener> tweener = target->Get<Tweener>()) tweener->SetEnabled(false);
}

void StopParticle(const NodeLike& target) {
  for (const Handle<ParticleSystem>& particles : target->GetAllInChildren<ParticleSystem>()) particles->Stop();
}

int GetLineCount(const Handle<Grid>& grid) {
  if (grid->maxPerLine == 0) return 1;
  // Rounds up: 7 children at 3 a line give (7 - 1) / 3 + 1 = 3. With no children and 1 a line the
  // quotient is -1, which the lower bound lifts to 0, so the answer is still 1.
  return std::max(0, (grid->ArrangedChildren().Count() - 1) / grid->maxPerLine) + 1;
}

}  // namespace ClientUtil
