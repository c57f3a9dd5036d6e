/*
 * Places the children of containers, either in equal cells or in lines whose tracks take the size
 * of what they hold. AfterChildren gathers the children that count, has Arrange position them from
 * the upper left corner inside the padding, shifts the result into the node's space and moves the
 * children only if the outcome differs from the last one. The room they took is kept in content_,
 * which in turn gives the container its size on sides that are not fixed. Positions run rightwards
 * and, because y points up, into negative y.
 */
#include "platform/widgets/layouts.h"

#include <numeric>

#include "platform/scene/attribute.h"

namespace {

float ShareOf(Align align) { return align == Align::Start ? 0 : align == Align::End ? 1 : 0.5f; }

// The rectangle that a child takes, around its own node. Its scale does not count, so that it can pulse or be pressed
// without pushing its neighbours.
Rect ExtentOf(const Node& child) {
  // A widget with no size on either side falls through to the bounds of all that lies below it,
  // and a node with nothing to measure counts as an empty rectangle.
  const Widget* widget = Widget::On(child);
  if (const Rect rect = widget ? widget->LocalRect() : Rect{}; rect.width > 0 || rect.height > 0) return rect;
  return Widget::BoundsOf(child.GetNode(), child.GetNode()).value_or(Rect{});
}

// The columns or the rows of a table.
class Tracks {
 public:
  // Used in a fixed order: Ask for each child, Settle once, then Size, Place and Total. Settle
  // appends to starts_ and adds to sizes_, so a second call would spoil both.
  Tracks(size_t count, float gap, Align align, std::optional<float> room)
      : sizes_(count), shares_(count), gap_(gap), align_(align), room_(room) {}

  // Whether the table decides this child's size, instead of asking it.
  bool Stretches(float grow) const { return align_ == Align::Fill || (room_ && grow > 0); }

  // `least` is what a stretched child takes before the spare room is shared.
  void Ask(size_t track, float size, float grow, float least = 0) {
    // A stretched child does not ask for its present size, or a track could never shrink again
    // after the table had once widened it. Without a fixed room there is nothing to share, and the
    // child's size counts as usual.
    if (room_ && Stretches(grow)) {
      shares_[track] = std::max(shares_[track], grow > 0 ? grow : 1);
      sizes_[track] = std::max(sizes_[track], least);
    } else {
      sizes_[track] = std::max(sizes_[track], size);
    }
  }

  void Settle() {
    // With a room of 300, gaps of 10, sizes 50, 0, 0 and shares 0, 1, 1, the total is 70 and the
    // spare 230, so the sizes become 50, 115, 115 and the starts 0, 60, 185.
    const float spare = room_ ? *room_ - Total() : 0;
    const float shares = std::reduce(shares_.begin(), shares_.end());
    for (size_t i = 0; shares > 0 && i < sizes_.size(); ++i) sizes_[i] += std::max(spare, 0.0f) * shares_[i] / shares;
    // Without shares the whole block is aligned instead. Spare room may be negative here, so
    // content that is too large overhangs at the end, on both sides or at the start, depending on
    // the alignment.
    float start = shares > 0 ? 0 : spare * ShareOf(align_);
    for (float size : sizes_) starts_.push_back(std::exchange(start, start + size + gap_));
  }

  float Size(size_t track) const { return sizes_[track]; }
  float Place(size_t track, float size) const { return starts_[track] + (sizes_[track] - size) * ShareOf(align_); }
  float Total() const {
    return std::reduce(sizes_.begin(), sizes_.end()) + gap_ * static_cast<float>(sizes_.size() - 1);
  }

 private:
  std::vector<float> sizes_, shares_, starts_;
  float gap_;
  Align align_;
  std::optional<float> room_;
};

}  // namespace

bool LayoutContainer::Takes(const Node& child) const {
  if (hideInactive && !child.IsActive()) return false;
  const Widget* widget = Widget::On(child);
  // A child held by its anchors along one axis only still gets a slot; AfterChildren then leaves
  // that axis alone.
  return !widget || !widget->anchors.HoldsX() || !widget->anchors.HoldsY();
}

List<Handle<Node>> LayoutContainer::ArrangedChildren() const {
  List<Handle<Node>> children;
  for (const Ref<Node>& child : GetNode()->ChildView()) {
    if (Takes(*child)) children.Add(child);
  }
  return children;
}

void LayoutContainer::Reposition() {
  // Gets AfterChildren past the check for automatic and enabled, and past the comparison with the
  // last outcome.
  due_ = true;
  UpdateLayout();
}

void LayoutContainer::CopyFrom(const Component& original, const CopyMap& map) {
  Widget::CopyFrom(original, map);
  // placed_ is not copied, as its pointers name the children of the original.
  content_ = static_cast<const LayoutContainer&>(original).content_;
}

bool LayoutContainer::AfterChildren() {
  if (!due_ && (!automatic || !IsEnabled())) return false;
  std::vector<Slot> slots;
  slots.reserve(placed_.size());
  for (const Ref<Node>& child : GetNode()->ChildView()) {
    if (Takes(*child)) slots.push_back({child.Get(), {}});
  }
  // The margin comes off both ends: a side of 200 with padding 10 leaves 180. A side that is not
  // fixed stays unset.
  const auto inside = [](std::optional<float> side, float margin) {
    return side ? std::optional(std::max(*side - 2 * margin, 0.0f)) : side;
  };
  const Vec2 before = content_;
  // Arrange is never called without slots, and the line counts in Grid and Table rely on that:
  // they would divide by zero.
  const Vec2 used =
      slots.empty() ? Vec2{} : Arrange(slots, inside(FixedWidth(), padding.x), inside(FixedHeight(), padding.y));
  // Must be stored before PivotRect is read, because a side that is not fixed takes its length
  // from it.
  content_ = used + padding * 2;
  const Rect rect = PivotRect();
  for (Slot& slot : slots) slot.position += Vec2{rect.Left() + padding.x, rect.Top() - padding.y};

  // Children are moved only when the outcome changes, so that they can be animated in between.
  if (!std::exchange(due_, false) && slots == placed_ && content_ == before) return false;
  // The comparison above clears due_ even when nothing changed, and a due layout puts children
  // back that were moved by other code.
  for (const Slot& slot : slots) {
    const Widget* widget = Widget::On(*slot.node);
    if (!widget || !widget->anchors.HoldsX()) slot.node->SetLocalX(slot.position.x);
    if (!widget || !widget->anchors.HoldsY()) slot.node->SetLocalY(slot.position.y);
  }
  placed_ = std::move(slots);
  if (IsActiveInScene()) onReposition();
  return true;
}

bool Grid::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("cell")) return LayoutContainer::SetAttribute(attribute);
  cellWidth = attribute.AsVec2().x;
  cellHeight = attribute.AsVec2().y;
  return true;
}

Vec2 Grid::Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) {
  const bool across = arrangement == Arrangement::Horizontal;
  const Vec2 cell{std::abs(cellWidth), std::abs(cellHeight)};
  const int count = static_cast<int>(slots.size());
  const std::optional<float> line_room = across ? room_x : room_y;
  // The small addition keeps a room of exactly three cells from counting as two through rounding.
  const int fitting = line_room ? SaturateToInt32(*line_room / (across ? cell.x : cell.y) + 0.001f) : count;
  const int capacity = maxPerLine > 0 ? maxPerLine : Clamp(fitting, 1, 10000);
  // In a fixed room a short list starts where a full line would.
  const int per_line = line_room && !centerLastLine ? capacity : std::min(capacity, count);
  const int lines = (count + per_line - 1) / per_line;

  const auto oriented = [across](float along, float line) { return across ? Vec2{along, line} : Vec2{line, along}; };
  const Vec2 used = oriented(static_cast<float>(per_line), static_cast<float>(lines)) * cell;
  const Vec2 spare = Vec2{room_x.value_or(used.x), room_y.value_or(used.y)} - used;
  const Vec2 start = spare * oriented(0.5f, 0);
  const Vec2 onCell = PivotFraction(cellPivot);  // from the lower left
  for (int i = 0; i < count; ++i) {
    const int line = i / per_line;
    const int missing = centerLastLine && line == lines - 1 ? lines * per_line - count : 0;
    const float along = static_cast<float>(i % per_line) + static_cast<float>(missing) / 2;
    // Measured downwards from the top here, hence the flipped pivot height; the sign turns when
    // the slot is written.
    Vec2 place = start + (oriented(along, static_cast<float>(line)) + Vec2{onCell.x, 1 - onCell.y}) * cell;
    // A negative cell size mirrors the place within the room, or within the used width where no
    // room is fixed.
    if (cellWidth < 0) place.x = used.x + spare.x - place.x;
    if (cellHeight < 0) place.y = used.y + spare.y - place.y;
    slots[i].position = {place.x, -place.y};
  }
  return used;
}

Vec2 Table::Arrange(std::vector<Slot>& slots, std::optional<float> room_x, std::optional<float> room_y) {
  const size_t per_line = columns > 0 ? static_cast<size_t>(columns) : slots.size();
  Tracks across(per_line, gap.x, alignX, room_x);
  Tracks down((slots.size() + per_line - 1) / per_line, gap.y, alignY, room_y);
  // Spare room is shared along a column's height, and along the width of anything else.
  const auto grow = [this](const Widget* widget, bool vertical) {
    return widget && vertical == (columns == 1) ? widget->grow : 0;
  };
  const auto least = [&](const Widget* widget, bool vertical) {
    return grow(widget, vertical) > 0 ? widget->growFrom : 0;
  };

  // Widths come first, because the height of a text depends on them.
  for (size_t i = 0; i < slots.size(); ++i) {
    const Widget* widget = Widget::On(*slots[i].node);
    // A child stretched by its anchors takes its size from this container, so it asks for nothing;
    // otherwise each would depend on the other.
    const bool follows_us = widget && widget->anchors.StretchesX();
    across.Ask(i % per_line, follows_us ? 0 : ExtentOf(*slots[i].node).width, grow(widget, false),
               least(widget, false));
  }
  across.Settle();
  for (size_t i = 0; i < slots.size(); ++i) {
    Widget* widget = Widget::On(*slots[i].node);
    if (widget && !widget->anchors.StretchesX() && across.Stretches(grow(widget, false))) {
      widget->SetWidth(across.Size(i % per_line));
    }
    const bool follows_us = widget && widget->anchors.StretchesY();
    down.Ask(i / per_line, follows_us ? 0 : ExtentOf(*slots[i].node).height, grow(widget, true), least(widget, true));
  }
  down.Settle();
  for (size_t i = 0; i < slots.size(); ++i) {
    Widget* widget = Widget::On(*slots[i].node);
    if (widget && !widget->anchors.StretchesY() && down.Stretches(grow(widget, true))) {
      widget->SetHeight(down.Size(i / per_line));
    }
    // Measured again, since the widths and heights set above may have changed it.
    const Rect extent = ExtentOf(*slots[i].node);
    // Turns the place of the child's edge into that of its node: a child 40 wide with its node in
    // the middle has its left at -20, so an edge at 100 puts the node at 120.
    slots[i].position = {across.Place(i % per_line, extent.width) - extent.Left(),
                         -down.Place(i / per_line, extent.height) - extent.Top()};
  }
  return {across.Total(), down.Total()};
}

Column::Column() { columns = 1; }
