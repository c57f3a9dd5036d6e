/*
 * Decides where a panel's widgets stand in the drawing order, clips them, and fits the top of a
 * screen to the display. On loading, a panel takes from the panels around it whatever its scene
 * file did not set, and remembers the result; as long as it set nothing and still holds those
 * values, it is drawn as a part of the outer panel. DrawnOrder answers this from the tree, while
 * Enter decides it during drawing from the scope it is handed, and both go through Joins so that
 * they agree.
 */
#include "platform/widgets/panel.h"

#include "platform/render/camera.h"
#include "platform/render/draw_queue.h"
#include "platform/render/screen.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/layout_pass.h"

namespace {

enum Given : uint8_t { kLayerGiven = 1, kOrderGiven = 2, kDepthGiven = 4 };

// What is too large for the range is centred in it.
float ShiftInto(float low, float high, float range_low, float range_high) {
  // Content from 0 to 50 in a range from 20 to 100 moves by 20. Content from 0 to 100 in a range
  // from 10 to 50 moves by -20, which puts both middles at 30.
  if (high - low > range_high - range_low) return (range_low + range_high - low - high) / 2;
  return std::max(range_low - low, 0.0f) + std::min(range_high - high, 0.0f);
}

}  // namespace

Rect Panel::LocalRect() const {
  const Rect rect = PivotRect();
  return {rect.x + clipOffset.x, rect.y + clipOffset.y, rect.width, rect.height};
}

Vec2 Panel::OffsetToKeepInside(const Rect& bounds) const {
  const Rect rect = LocalRect();
  return {ShiftInto(bounds.Left(), bounds.Right(), rect.Left(), rect.Right()),
          ShiftInto(bounds.Bottom(), bounds.Top(), rect.Bottom(), rect.Top())};
}

bool Panel::KeepInside(const NodeLike& content, float margin) const {
  const std::optional<Rect> bounds = BoundsOf(content, GetNode());
  const Vec2 offset = bounds ? OffsetToKeepInside(bounds->Grown(margin, margin)) : Vec2{};
  // Content without bounds has no offset and ends here too, and the tolerance keeps rounding from
  // counting as a move.
  if (offset.Length() < 0.01f) return false;
  Node& node = *content->GetNode();
  // The offset is in the panel's space, so the panel's matrix has to turn it into a world
  // direction first.
  node.SetWorldPosition(node.WorldPosition() + GetNode()->WorldMatrix().Direction(Vec3::From(offset)));
  return true;
}

bool Panel::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("sortingLayer")) given_ |= kLayerGiven;
  if (attribute.Is("sortingOrder")) given_ |= kOrderGiven;
  if (attribute.Is("depth")) given_ |= kDepthGiven;
  return Widget::SetAttribute(attribute);
}

// What the file leaves out comes from the panel around it, so that shifting all panels of a screen keeps them together.
Panel::Order Panel::LoadedOrder() const {
  const Handle<Node> parent = GetNode()->Parent();
  const Handle<Panel> outer = parent ? parent->GetInParents<Panel>() : nullptr;
  // Built from the flags up through all outer panels, so it does not matter which of them was
  // loaded first.
  Order order = outer ? outer->LoadedOrder() : Order{};
  if (given_ & kLayerGiven) order.layer = sortingLayer;
  if (given_ & kOrderGiven) order.order = sortingOrder;
  if (given_ & kDepthGiven) order.depth = depth;
  return order;
}

void Panel::OnLoaded() {
  borrowed_ = LoadedOrder();
  sortingLayer = borrowed_.layer;
  sortingOrder = borrowed_.order;
  depth = borrowed_.depth;
  Widget::OnLoaded();
}

void Panel::CopyFrom(const Component& original, const CopyMap& map) {
  Widget::CopyFrom(original, map);
  // Without these a copy would no longer count as borrowing, and would stay behind when the outer
  // panel is moved.
  given_ = static_cast<const Panel&>(original).given_;
  borrowed_ = static_cast<const Panel&>(original).borrowed_;
}

bool Panel::Borrows() const {
  // Changing any of the three while running detaches the panel, and putting the old values back
  // attaches it again.
  return given_ == 0 && sortingOrder == borrowed_.order && depth == borrowed_.depth && sortingLayer == borrowed_.layer;
}

bool Panel::Joins(int layerRank, int order, int aroundDepth) const {
  const bool untouched = Borrows();
  const bool ties = SortingLayerRank(sortingLayer) == layerRank && sortingOrder == order && depth == aroundDepth;
  return untouched || ties;
}

Panel::Order Panel::DrawnOrder() const {
  const Handle<Node> parent = GetNode()->Parent();
  const Handle<Panel> outer = parent ? parent->GetInParents<Panel>() : nullptr;
  if (outer) {
    // Asks for the order at which the outer panel is really drawn, not its fields. If that one was
    // loaded at order 0 and later set to 5, a panel that borrowed 0 is drawn at 5 as well.
    const Order around = outer->DrawnOrder();
    if (Joins(SortingLayerRank(around.layer), around.order, around.depth)) return around;
  }
  return {sortingLayer, sortingOrder, depth};
}

bool Panel::IsPartOfOuter() const {
  const Handle<Node> parent = GetNode()->Parent();
  const Handle<Panel> outer = parent ? parent->GetInParents<Panel>() : nullptr;
  if (!outer) return false;
  const Order around = outer->DrawnOrder();
  return Joins(SortingLayerRank(around.layer), around.order, around.depth);
}

std::pair<std::string, int> Panel::DrawnSorting() const {
  const Order drawn = DrawnOrder();
  return {drawn.layer, drawn.order};
}

void Panel::Enter(DrawScope& scope) {
  // Kept from before Widget::Enter, so that the panel is compared with what surrounds it. A sheet
  // of 0 means that no panel does.
  const DrawOrder outer = scope.order;
  Widget::Enter(scope);
  const bool joins = outer.sheet != 0 && Joins(outer.layer, outer.order, outer.panelDepth);
  scope.order =
      joins ? outer : DrawOrder{SortingLayerRank(sortingLayer), sortingOrder, depth, scope.queue->NewSheet(), 0};
  // The clip in force is passed along as the outer one, which chains nested panels together.
  if (Clips()) scope.clip = scope.queue->AddClip({GetNode().Get(), LocalRect(), softness, mask.Get(), scope.clip});
}

void UIRoot::OnLoaded() {
  GetNode()->SetLocalScale(1 / Screen::kDesignUnitsPerWorldUnit);
  Panel::OnLoaded();
}

void UIRoot::OnCreate() {
  // A scale that was already set is left as it is.
  if (GetNode()->LocalScale() == Vec3::All(1)) GetNode()->SetLocalScale(1 / Screen::kDesignUnitsPerWorldUnit);
  SetSize(Screen::DesignRect().Size());
  Engine::Current().Use<LayoutPass>();
  Camera::Interface();
}

void UIRoot::BeforeChildren(const Rect& around) { SetSize(Screen::DesignRect().Size()); }

void SafeArea::BeforeChildren(const Rect& around) {
  const Rect safe = Screen::SafeArea();
  const Vec2 screen = Screen::Size();
  // Anchors are fractions of the parent: on a screen 2000 wide with 100 covered at the left, this
  // one is 0.05. They are set on each pass, so a rotated screen is followed.
  anchors.left = {true, safe.Left() / screen.x};
  anchors.right = {true, safe.Right() / screen.x};
  anchors.bottom = {true, safe.Bottom() / screen.y};
  anchors.top = {true, safe.Top() / screen.y};
  FollowAnchors(around);
}
