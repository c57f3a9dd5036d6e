/*
 * Gives a widget its size, its place and its bounds. A side is either set or taken from the
 * content, and the pivot says where the resulting rectangle lies around the node. FollowAnchors
 * turns the anchor lines into sides and a node position, measured in the parent's space, and
 * remembers the outcome in `anchored_x_` and `anchored_y_`. Loading, UpdateLayout and
 * ResetToAnchors hand the work to LayoutPass. The bounds functions carry rectangles through node
 * matrices into another space and join them over a subtree.
 */
#include "platform/widgets/widget.h"

#include "platform/render/draw_queue.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/layout_pass.h"
#include "platform/widgets/panel.h"

namespace {

Mat4 LocalMatrix(const Node& node) {
  return Mat4::Compose(node.LocalPosition(), node.LocalRotation(), node.LocalScale());
}

// Through the local poses where it can, so that it also works while an ancestor is scaled to nothing.
Mat4 MatrixInto(const Node& from, const Node* space) {
  if (!space) return from.WorldMatrix();
  Mat4 matrix;
  for (const Node* node = &from; node; node = node->ParentPointer()) {
    if (node == space) return matrix;
    matrix = LocalMatrix(*node) * matrix;
  }
  // Reached when `space` is neither `from` nor above it. The loop has then multiplied up to the
  // root, so `matrix` leads into the world, and the inverse leads from there into `space`.
  return space->WorldMatrix().Inverse() * matrix;
}

Rect Transformed(const Rect& rect, const Mat4& matrix) {
  const Vec3 center = matrix.Point(Vec3::From(rect.Center()));
  // Half the width and half the height as turned vectors; the sums of their absolute parts are the
  // half sides of the upright box. A 100 by 20 rectangle turned by 90 degrees gives (0, 50) and
  // (-10, 0), thus a box of 20 by 100.
  const Vec3 across = matrix.Column(0) * (rect.width / 2);
  const Vec3 up = matrix.Column(1) * (rect.height / 2);
  return Rect{center.x, center.y, 0, 0}.Grown(std::abs(across.x) + std::abs(up.x), std::abs(across.y) + std::abs(up.y));
}

void GatherBounds(const Node& node, const Mat4& matrix, bool outer_only, std::optional<Rect>& bounds) {
  if (const Widget* widget = Widget::On(node)) {
    const Rect rect = widget->LocalRect();
    // A widget with no extent at all adds nothing, but its children are still visited, even with
    // `outer_only`.
    if (rect.width > 0 || rect.height > 0) {
      const Rect own = Transformed(rect, matrix);
      bounds = !bounds ? own
                       : Rect::FromEdges(std::min(own.Left(), bounds->Left()), std::min(own.Bottom(), bounds->Bottom()),
                                         std::max(own.Right(), bounds->Right()), std::max(own.Top(), bounds->Top()));
      const auto* panel = outer_only ? nullptr : dynamic_cast<const Panel*>(widget);
      // What lies below a clipping panel cannot show outside it, so the panel's own rectangle is
      // enough.
      if (outer_only || (panel && panel->Clips())) return;
    }
  }
  for (const Ref<Node>& child : node.ChildView()) {
    if (child->IsActive()) GatherBounds(*child, matrix * LocalMatrix(*child), outer_only, bounds);
  }
}

const Node* NodeOrNull(const NodeLike& space) { return space ? space->GetNode().Get() : nullptr; }

// The three anchor lines of one direction, against the range they are tied to.
struct AxisAnchors {
  const AnchorLine& low;
  const AnchorLine& high;
  const AnchorLine& middle;
  float start;
  float length;

  float At(const AnchorLine& line) const { return start + line.relative * length + line.absolute; }
  // Edges that have crossed, as when the surroundings are narrower than the margins, give 0 and
  // not a negative size.
  float Stretch() const { return std::max(At(high) - At(low), 0.0f); }
  // Where the pivot, and so the node, must stand for the used line to be met. In a range from 0 to
  // 200, a right line at 190 puts a widget of width 50 with a centred pivot at 190 - 25 = 165.
  // With both edges used the size is already the stretch, so the low edge suffices.
  float PivotPlace(float size, float pivot) const {
    if (low.used) return At(low) + pivot * size;
    if (high.used) return At(high) - (1 - pivot) * size;
    return At(middle) + (pivot - 0.5f) * size;
  }
};

}  // namespace

Vec2 PivotFraction(Pivot pivot) {
  const int index = static_cast<int>(pivot);
  // Relies on the order of the enum, three to a row from the top: Right is 5, so 5 % 3 = 2 gives x
  // = 1 and 5 / 3 = 1 gives y = 0.5.
  return {static_cast<float>(index % 3) / 2, 1 - static_cast<float>(index / 3) / 2};
}

Vec2 Widget::Size() const {
  // Content is measured only when at least one side depends on it.
  if (width_ && height_) return {*width_, *height_};
  const Vec2 content = ContentSize().value_or(Vec2{});
  return {width_.value_or(content.x), height_.value_or(content.y)};
}

void Widget::SetSize(Vec2 size) {
  SetWidth(size.x);
  SetHeight(size.y);
}

void Widget::SetWidth(float width) { width_ = std::max(width, 0.0f); }

void Widget::SetHeight(float height) { height_ = std::max(height, 0.0f); }

void Widget::RestoreSides(const SetSides& sides) {
  width_ = sides.width;
  height_ = sides.height;
}

void Widget::SetPivot(Pivot value) {
  // Must be taken before `pivot` changes. From Center to TopLeft, a 100 by 40 widget shifts by
  // (-50, 20) along its own axes; the local matrix below adds the node's rotation and scale.
  const Vec2 shift = (PivotFraction(value) - PivotFraction(pivot)) * Size();
  pivot = value;
  GetNode()->SetLocalPosition(LocalMatrix(*GetNode()).Point(Vec3::From(shift)));
}

Rect Widget::PivotRect() const {
  const Vec2 size = Size();
  const Vec2 corner = -PivotFraction(pivot) * size;
  return {corner.x, corner.y, size.x, size.y};
}

Rect Widget::LocalRect() const { return PivotRect(); }

Rect Widget::BoundsIn(const NodeLike& space) const {
  return Transformed(LocalRect(), MatrixInto(*GetNode(), NodeOrNull(space)));
}

std::optional<Rect> Widget::BoundsOf(const NodeLike& content, const NodeLike& space) {
  std::optional<Rect> bounds;
  GatherBounds(*content->GetNode(), MatrixInto(*content->GetNode(), NodeOrNull(space)), false, bounds);
  return bounds;
}

std::optional<Rect> Widget::OuterBoundsOf(const Node& content, const Node& space) {
  std::optional<Rect> bounds;
  // For a direct child the local matrix is already the whole way into `space`, which saves the
  // walk up; the result is the same.
  GatherBounds(content, content.ParentPointer() == &space ? LocalMatrix(content) : MatrixInto(content, &space), true,
               bounds);
  return bounds;
}

Widget* Widget::On(const Node& node) {
  for (const Ref<Component>& component : node.ComponentView()) {
    Drawable* drawable = component->AsDrawable();
    if (Widget* widget = drawable ? drawable->AsWidget() : nullptr) return widget;
  }
  return nullptr;
}

void Widget::UpdateLayout() { LayoutPass::Run(*GetNode(), LayoutPass::SettleAbove(*GetNode()), Search::ActiveOnly); }

void Widget::ResetToAnchors() {
  // With the remembered places gone, the comparison in FollowAnchors finds a difference and moves
  // the node again, even if the anchors' outcome is what it was.
  anchored_x_.reset();
  anchored_y_.reset();
  UpdateLayout();
}

void Widget::FollowAnchors(const Rect& around) {
  if (!anchors.HoldsX() && !anchors.HoldsY()) return;
  Node& node = *GetNode();
  const Rect target = anchorTo ? anchorTo->BoundsIn(node.Parent()) : around;
  const AxisAnchors x{anchors.left, anchors.right, anchors.centerX, target.x, target.width};
  const AxisAnchors y{anchors.bottom, anchors.top, anchors.centerY, target.y, target.height};
  // The stretched sides come first, as Size and the places below are worked out from them.
  if (anchors.StretchesX()) width_ = x.Stretch();
  if (anchors.StretchesY()) height_ = y.Stretch();

  const Vec2 size = Size();
  const Vec2 fraction = PivotFraction(pivot);
  // A scrolled panel's rectangle lies beside its node, and it is the rectangle that is anchored.
  const auto scrolled = [this] { return LocalRect().Center() - PivotRect().Center(); };
  // Compares with the place the anchors gave last, not with where the node is now, so a node moved
  // by other code stays there until the outcome changes.
  if (const float place = x.PivotPlace(size.x, fraction.x); anchors.HoldsX() && anchored_x_ != place) {
    anchored_x_ = place;
    node.SetLocalX(place - scrolled().x);
  }
  if (const float place = y.PivotPlace(size.y, fraction.y); anchors.HoldsY() && anchored_y_ != place) {
    anchored_y_ = place;
    node.SetLocalY(place - scrolled().y);
  }
}

bool Widget::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("size")) {
    SetSize(attribute.AsVec2());
  } else if (attribute.Is("width")) {
    attribute.Text() == "auto" ? width_.reset() : SetWidth(attribute.AsFloat());
  } else if (attribute.Is("height")) {
    attribute.Text() == "auto" ? height_.reset() : SetHeight(attribute.AsFloat());
  } else if (attribute.Is("anchor")) {
    anchors = Anchors::Parse(attribute.Text());
  } else if (attribute.Is("alpha")) {
    color.a = attribute.AsFloat();
  } else {
    return Drawable::SetAttribute(attribute);
  }
  return true;
}

void Widget::OnLoaded() {
  // `pos` shifts an anchored widget from where its anchors put it.
  const Node& node = *GetNode();
  // All lines of a direction shift alike, so a stretched widget moves without changing its width:
  // edges at 10 and -10 with a `pos` of 5 become 15 and -5.
  for (AnchorLine* line : {&anchors.left, &anchors.right, &anchors.centerX}) line->absolute += node.LocalPosition().x;
  for (AnchorLine* line : {&anchors.bottom, &anchors.top, &anchors.centerY}) line->absolute += node.LocalPosition().y;

  // The outermost widget is loaded last, so every OnCreate finds the sizes settled.
  if (node.Parent() && node.Parent()->GetInParents<Widget>()) return;
  Engine::Current().Use<LayoutPass>();
  LayoutPass::Run(node, LayoutPass::SettleAbove(node), Search::WithInactive);
}

void Widget::CopyFrom(const Component& original, const CopyMap& map) {
  const auto& other = static_cast<const Widget&>(original);
  width_ = other.width_;
  height_ = other.height_;
  // The copy takes over the remembered places too, so its anchors leave it where it stands until
  // their outcome differs from the original's.
  anchored_x_ = other.anchored_x_;
  anchored_y_ = other.anchored_y_;
}

void Widget::Enter(DrawScope& scope) {
  // Depths add up on the way down, shades multiply, and gray, once set, stays on: a widget of
  // depth 2 inside one of depth 3 is drawn at 5.
  scope.order.widgetDepth += depth;
  scope.fade = color.a;
  scope.shade *= shade;
  scope.gray |= gray;
}
