/*
 * Fits widgets around grids and spaces nodes along a curve. A wrapper is called after its grid's
 * layout, unites the children's bounds in the space of the grid's parent, and leaves size and
 * position to its subclass. The curve is sampled into a list of points with a total length, and
 * children are then placed by walking that list, so Init has to come before RePosition.
 */
#include "ui/framework/parts/grid_helpers.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"

// It takes the grid's place for a callback: whatever the grid called after a layout before, it calls this now, from
// the grid's next layout on.
void GridWrapper::OnCreate() {
  grid->onReposition.Clear();
  grid->onReposition.Add(BindWeak(&GridWrapper::Resize));
}

void GridWrapper::Resize() {
  const Handle<Node> space = grid->GetNode()->Parent();
  std::optional<Rect> content;
  for (const Handle<Node>& child : grid->ArrangedChildren()) {
    if (const std::optional<Rect> box = Widget::BoundsOf(child, space)) content = content ? content->Union(*box) : box;
  }
  const Vec3 origin = grid->GetNode()->LocalPosition();
  // An empty grid gives a box of no size at the grid's own position, so the widget shrinks to its
  // padding.
  Wrap(*Get<Widget>(), content.value_or(Rect{origin.x, origin.y, 0, 0}));
}

void GridWrapper::MoveTo(Vec3 positionBesideGrid) {
  GetNode()->SetWorldPosition(grid->GetNode()->Parent()->ToWorld(positionBesideGrid));
}

Vec3 GridWrapper::PositionBesideGrid() const { return grid->GetNode()->Parent()->ToLocal(GetNode()->WorldPosition()); }

void AutoResizeWithGrid::Wrap(Widget& widget, const Rect& content) {
  MoveTo(Vec3::From(content.Center()) + offset);
  // Content of 200 by 80.5 with padding 10 and 5 gives 220 by 90.
  widget.SetSize({std::trunc(content.width + 2 * padding.x), std::trunc(content.height + 2 * padding.y)});
}

void ResizeWithGrid::Wrap(Widget& widget, const Rect& content) {
  if (!onlyHeight) widget.SetWidth(std::trunc(content.width + paddingX.x + paddingX.y));
  widget.SetHeight(std::trunc(content.height + paddingY.x + paddingY.y));
  if (!repositionCenter) return;
  const float x = onlyHeight ? PositionBesideGrid().x : content.Center().x + paddingX.y - paddingX.x;
  MoveTo({x, content.Center().y + paddingY.y - paddingY.x, 0});
}

void GridColumnCountAuto::OnFirstFrame() {
  // The layout is brought up to date first, because the column count comes from the widget's
  // width.
  standard->UpdateLayout();
  target->maxPerLine = Divide(SaturateToInt32(standard->Width()), SaturateToInt32(target->cellWidth));
  target->Reposition();
}

void BezierGrid::Init(Callback repositionCallback, bool clearDestination) {
  OnReposition = std::move(repositionCallback);
  if (destinationList.Empty() || clearDestination) SetDestinationList();
}

// The curve type gives the degree, so pointList needs one point more than that. For (0,0),
// (10,20), (20,0) at 0.5, the first round gives (5,10) and (15,10), the second (10,10).
Vec2 BezierGrid::CalcPos(float t) const {
  if (curveType == CurveType::Custom) {
    const Vec3 from = start->LocalPosition();
    const Vec3 to = end->LocalPosition();
    return {Lerp(from.x, to.x, std::clamp(ac.Evaluate(t), 0.0f, 1.0f)), Lerp(from.y, to.y, t)};
  }
  // Each round blends neighbours, until one point is left.
  const int degree = static_cast<int>(curveType) + 1;
  std::array<Vec2, 4> points;
  for (int i = 0; i <= degree; ++i) points[i] = pointList[i]->LocalPosition().XY();
  for (int left = degree; left > 0; --left) {
    for (int i = 0; i < left; ++i) points[i] = Lerp(points[i], points[i + 1], t);
  }
  return points[0];
}

// Equal steps of t are not equal distances on a bent curve, so the length is summed over 1000
// short chords.
void BezierGrid::SetDestinationList() {
  constexpr int kSteps = 1000;

  destinationList = {CalcPos(0)};
  totalLength = 0;
  for (int step = 1; step <= kSteps; ++step) {
    const Vec2 point = CalcPos(static_cast<float>(step) / kSteps);
    totalLength += Distance(destinationList.Last(), point);
    destinationList.Add(point);
  }
}

List<Handle<Node>> BezierGrid::GetChildList() const {
  return GetNode()->Children().Where([this](const Handle<Node>& child) {
    const Handle<DragObject> drag = child->Get<DragObject>();
    return !(drag && drag->IsDragging()) && (!hideInactive || child->IsActive());
  });
}

// With samples 1 apart, 2.5 from index 0 gives index 2. A distance of zero or less, or one past
// the end, gives the last index.
int BezierGrid::GetNearDestinationIndex(int startIndex, float distance) const {
  float covered = 0;
  for (int i = startIndex; distance > 0 && i + 1 < destinationList.Count(); ++i) {
    covered += Distance(destinationList[i], destinationList[i + 1]);
    if (covered >= distance) return i;
  }
  return destinationList.Count() - 1;
}

void BezierGrid::RePosition() {
  const List<Handle<Node>> children = GetChildList();
  int index = 0;
  for (int i = 0; i < children.Count(); ++i) {
    // Each child is measured from the one before: five on a length of 400 stand about 100 apart. A
    // single child stays at the start, and nothing is divided by zero.
    if (i > 0) index = GetNearDestinationIndex(index, totalLength / (children.Count() - 1));
    children[i]->SetLocalPosition(Vec3::From(destinationList[index]));
  }
  // The copy keeps the callback alive if it calls Init and so replaces OnReposition.
  if (const Callback callback = OnReposition) callback();
}

void BezierGrid::OnFrame() {
  if (!std::exchange(updateNow, false)) return;
  // Passes the present callback back in, since Init's default would clear it.
  Init(OnReposition, true);
  RePosition();
}
