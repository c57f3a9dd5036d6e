/*
 * Once a frame, walks the active roots and sizes widgets from the top down, then lets each one
 * react to its settled children on the way back. A widget's own rectangle becomes the one its
 * children are anchored in, while a node without a widget hands on the rectangle it was given.
 */
#include "platform/widgets/layout_pass.h"

#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/widget.h"

namespace {

// Widths settle first, then the heights of what wraps at them, then whatever hangs on those.
constexpr int kMostRounds = 3;

}  // namespace

void LayoutPass::AfterLateFrame() {
  for (Handle<Node> root : Scenes::Roots(Search::ActiveOnly)) {
    if (root) Run(*root, Screen::DesignRect(), Search::ActiveOnly);
  }
}

void LayoutPass::Run(const Node& node, const Rect& around, Search search) {
  Widget* widget = Widget::On(node);
  if (!widget) return RunChildren(node, around, search);
  // Another round runs only when AfterChildren reports a change, and the limit keeps a layout that
  // never agrees with itself from hanging the frame.
  for (int round = 0; round < kMostRounds; ++round) {
    widget->BeforeChildren(around);
    if (node.ChildCount() > 0) RunChildren(node, widget->PivotRect(), search);
    if (widget->IsDestroyed() || !widget->AfterChildren() || widget->IsDestroyed()) return;
  }
}

void LayoutPass::RunChildren(const Node& node, const Rect& around, Search search) {
  // By index: a container's listeners may change the scene.
  for (size_t i = 0; i < node.ChildView().size(); ++i) {
    const Node& child = *node.ChildView()[i];
    if (search == Search::WithInactive || child.IsActive()) Run(child, around, search);
  }
}

Rect LayoutPass::SettleAbove(const Node& node) {
  const Node* parent = node.ParentPointer();
  if (!parent) return Screen::DesignRect();
  // The recursion reaches the root first, so each ancestor is settled inside one that already is.
  const Rect around = SettleAbove(*parent);
  Widget* widget = Widget::On(*parent);
  if (!widget) return around;
  widget->BeforeChildren(around);
  return widget->PivotRect();
}
