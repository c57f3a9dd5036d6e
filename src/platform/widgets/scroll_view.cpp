/*
 * Scrolls content by moving the view's own node one way and its clip rectangle the other, so the
 * window seems to stand still. Drags, wheel steps and springs set a drag state, a velocity or a
 * flight, and OnLateFrame turns whichever is active into a new scroll and reports when motion
 * ends. The layout pass refreshes the content and window rectangles on which the scroll limits
 * rest, and corrects the scroll while nothing else moves it. CenterOnChild builds paging on top:
 * it lifts the limits and, after each drag, springs to a chosen child.
 */
#include "platform/widgets/scroll_view.h"

#include "platform/render/canvas.h"
#include "platform/render/draw_queue.h"
#include "platform/render/screen.h"
#include "platform/scene/spring.h"
#include "platform/widgets/layouts.h"

namespace {

constexpr float kFriction = 3;          // a throw loses this share of its speed a second, roughly
constexpr float kOverrunFriction = 30;  // and this beyond the content's end
constexpr float kOverrunGrip = 0.4f;    // how closely it follows the finger there
constexpr float kReturnStrength = 13;
constexpr float kRestingSpeed = 8;
constexpr float kArrived = 0.25f;
constexpr float kWheelStep = 110;
constexpr float kBarFadeSeconds = 0.6f;
constexpr float kBarWidth = 4;
constexpr float kShortestBar = 28;

// The least and most scroll along one axis. Content that fits rests with its `pivot` on the window's.
std::pair<float, float> ScrollLimits(float content_low, float content_high, float low, float high, float pivot) {
  // Content from 0 to 300 in a window from 0 to 100 may scroll from 0 to 200. Content from 0 to 60
  // gives 0 and -40, so it fits; with a pivot of 0.5 it rests at -20, its middle on the window's.
  const float least = content_low - low;
  const float most = content_high - high;
  return most > least ? std::pair(least, most) : std::pair(Lerp(least, most, pivot), Lerp(least, most, pivot));
}

Vec2 Approach(Vec2 from, Vec2 to, float strength, float seconds) {
  const Vec2 next = Spring::Approach(Vec3::From(from), Vec3::From(to), strength, seconds).XY();
  // Lands exactly on the target once close, because OnLateFrame tests for equality to end a
  // flight.
  return Distance(next, to) < kArrived ? to : next;
}

}  // namespace

ScrollView::ScrollView() { clip = true; }

Vec2 ScrollView::Axes() const {
  return {movement != Movement::Vertical ? 1.0f : 0.0f, movement != Movement::Horizontal ? 1.0f : 0.0f};
}

Rect ScrollView::ContentBounds() const {
  std::optional<Rect> all;
  for (const Ref<Node>& child : GetNode()->ChildView()) {
    std::optional<Rect> bounds = child->IsActive() ? OuterBoundsOf(*child, *GetNode()) : std::nullopt;
    // A row or column whose children run past its own rectangle, from its top left, is scrolled over all of them.
    const LayoutContainer* row = bounds ? dynamic_cast<const LayoutContainer*>(Widget::On(*child)) : nullptr;
    if (row) {
      const Vec2 size = row->Size();
      // Extent is in the row's own units, so its scale is applied. The bounds grow only to the
      // right and downwards, since rows are filled from their upper left corner.
      const Vec2 beyond{std::max(row->Extent().x - size.x, 0.0f) * child->LocalScale().x,
                        std::max(row->Extent().y - size.y, 0.0f) * child->LocalScale().y};
      if (beyond.x > 0 || beyond.y > 0) {
        bounds =
            Rect::FromEdges(bounds->Left(), bounds->Bottom() - beyond.y, bounds->Right() + beyond.x, bounds->Top());
      }
    }
    if (bounds) all = all ? all->Union(*bounds) : bounds;
  }
  // Without content the window stands in for it, which leaves nothing to scroll.
  return all.value_or(PivotRect());
}

Vec2 ScrollView::Overscroll() const {
  const Vec2 inside = Clamped(clipOffset);
  // Positive when scrolled past the left or the top end, and zero within the limits.
  return {inside.x - clipOffset.x, clipOffset.y - inside.y};
}

Rect ScrollView::Range() const {
  // Uses the rectangle without clipOffset, which is the very value being limited. Taking off the
  // softness lets the ends of the content come clear of the faded edges.
  const Rect window = PivotRect().Grown(-softness.x, -softness.y);
  const Vec2 rest = PivotFraction(contentPivot);
  const auto [left, right] = ScrollLimits(content_.Left(), content_.Right(), window.Left(), window.Right(), rest.x);
  const auto [bottom, top] = ScrollLimits(content_.Bottom(), content_.Top(), window.Bottom(), window.Top(), rest.y);
  // Across its movement it stays where it is.
  return Rect::FromEdges(Axes().x ? left : clipOffset.x, Axes().y ? bottom : clipOffset.y,
                         Axes().x ? right : clipOffset.x, Axes().y ? top : clipOffset.y);
}

Vec2 ScrollView::Clamped(Vec2 scroll) const {
  const Rect range = Range();
  return {Clamp(scroll.x, range.Left(), range.Right()), Clamp(scroll.y, range.Bottom(), range.Top())};
}

bool ScrollView::CanScroll() {
  // Measured afresh, since the content may have changed after the last layout pass.
  content_ = ContentBounds();
  return Range().Size().Length() > 1;
}

void ScrollView::MoveTo(Vec2 scroll) {
  // kept_ holds the scroll that was chosen, while Show alone may display a different one for a
  // time.
  kept_ = scroll;
  Show(scroll);
}

void ScrollView::Show(Vec2 scroll) {
  if (scroll == clipOffset) return;
  Node& node = *GetNode();
  // The shift is scaled and rotated into the parent's space. It must match the change of
  // clipOffset, or the window would drift across the screen.
  const Vec3 shift = node.LocalRotation() * (Vec3::From(scroll - clipOffset) * node.LocalScale());
  node.SetLocalPosition(node.LocalPosition() - shift);
  clipOffset = scroll;
  onMoved();
}

void ScrollView::StopMoving() {
  velocity_ = {};
  flight_.reset();
}

void ScrollView::StopSpring() { flight_.reset(); }

void ScrollView::SetScroll(Vec2 scroll) {
  StopMoving();
  at_start_ = false;
  MoveTo(scroll);
}

Vec2 ScrollView::ScrollFraction() {
  content_ = ContentBounds();
  const Rect range = Range();
  // Runs from 0 at the left or the top to 1 at the right or the bottom, so y is turned round. An
  // axis without any range answers 0.
  return {range.width > 0 ? Clamp01((clipOffset.x - range.Left()) / range.width) : 0,
          range.height > 0 ? Clamp01((range.Top() - clipOffset.y) / range.height) : 0};
}

void ScrollView::SetScrollFraction(Vec2 fraction) {
  // Brings content_ up to date before Range reads it.
  UpdateLayout();
  const Rect range = Range();
  SetScroll({range.Left() + fraction.x * range.width, range.Top() - fraction.y * range.height});
}

void ScrollView::ResetPosition() {
  SetScrollFraction({PivotFraction(contentPivot).x, 1 - PivotFraction(contentPivot).y});
  // Set last, because SetScroll clears it. Until the view is moved in some other way,
  // AfterChildren keeps it at the start even while content is still being added.
  at_start_ = true;
}

void ScrollView::RestrictWithinBounds(bool instant) {
  UpdateLayout();
  const Vec2 inside = Clamped(clipOffset);
  if (inside != clipOffset) instant ? SetScroll(inside) : SpringTo(inside, kReturnStrength);
}

void ScrollView::SpringTo(Vec2 scroll, float strength, std::function<void()> on_rest) {
  velocity_ = {};
  at_start_ = false;
  // Replaces a flight under way, whose callback is then dropped without being called; StopMoving
  // does the same.
  flight_ = {scroll, strength, std::move(on_rest)};
}

Vec2 ScrollView::ScrollToCenter(const NodeLike& content) const {
  const std::optional<Rect> bounds = OuterBoundsOf(*content->GetNode(), *GetNode());
  const Vec2 middle = bounds ? bounds->Center() : GetNode()->ToLocal(content->GetNode()->WorldPosition()).XY();
  // Not clamped, so that a caller can centre the first child too; Reveal clamps the result itself.
  return clipOffset + (middle - LocalRect().Center()) * Axes();
}

void ScrollView::Reveal(const NodeLike& content, float strength) {
  UpdateLayout();
  const Vec2 scroll = Clamped(ScrollToCenter(content));
  strength > 0 ? SpringTo(scroll, strength) : SetScroll(scroll);
}

bool ScrollView::TakesDrag(Vec2 direction) {
  // The stronger direction decides, and a view that does not move that way turns the drag down. An
  // exact diagonal counts as vertical.
  const bool sideways = std::abs(direction.x) > std::abs(direction.y);
  return IsRunning() && draggable && (sideways ? Axes().x : Axes().y) > 0 && (CanScroll() || dragWhenFitting);
}

void ScrollView::OnDragStart() {
  // Pressed on its own background, it also hears of the drags that it turned down.
  if (Input::Pressed() == GetNode() && !TakesDrag(Input::Position() - Input::PressPosition())) return;
  StopMoving();
  dragging_ = moving_ = true;
  at_start_ = false;
  onDragStarted();
}

void ScrollView::OnDrag(Vec2 delta) {
  const float zoom = GetNode()->WorldScale().x * Screen::kDesignUnitsPerWorldUnit;
  if (!dragging_ || !(zoom > 0)) return;
  const bool overrun = restrictWithinPanel && Distance(Clamped(clipOffset), clipOffset) > kArrived;
  // Content follows the finger, so the scroll goes the other way: at a zoom of 2 a drag of 10
  // scrolls by -5, and beyond the end by only -2.
  const Vec2 step = -delta * Axes() * (overrun ? kOverrunGrip : 1) / zoom;
  // Summed up because several drags may arrive within one frame; OnLateFrame makes a speed of the
  // sum and clears it.
  dragged_ += step;
  MoveTo(clipOffset + step);
}

void ScrollView::OnDragEnd() {
  // A drag that OnDragStart turned down never set dragging_, so it ends without a signal.
  if (std::exchange(dragging_, false)) onDragFinished();
}

bool ScrollView::OnWheel(float notches) {
  if (!IsRunning() || !draggable || !CanScroll()) return false;
  const Vec2 step = movement == Movement::Horizontal ? Vec2{-notches, 0} : Vec2{0, notches};
  // Counts on from the target of a flight under way, so quick notches add up: three of them reach
  // 330 units, as far as the limits allow.
  const Vec2 target = Clamped((flight_ ? flight_->target : clipOffset) + step * kWheelStep);
  // It ends like a drag, so that a paged view comes to rest on a page.
  SpringTo(target, 2 * kReturnStrength, [this] { onDragFinished(); });
  return true;
}

void ScrollView::OnLateFrame() {
  const float seconds = FrameClock::UnscaledDelta();
  // A frame without duration would divide by zero below; what was dragged is kept for the next
  // one.
  if (!(seconds > 0)) return;
  const Vec2 before = clipOffset;
  // A held finger goes before a flight, and a flight before coasting. At 60 frames a second the
  // smoothing keeps about two thirds of the old velocity per frame.
  if (dragging_) {
    // Smoothed over a few frames, so that a finger that stops before it lifts throws nothing.
    velocity_ = Lerp(dragged_ / seconds, velocity_, std::exp(-25 * seconds));
  } else if (flight_) {
    const Vec2 target = flight_->target;
    const Vec2 next = Approach(clipOffset, target, flight_->strength, seconds);
    // The flight is taken out before its callback runs, and the last move is made first, so the
    // callback sees the view at rest and may start a new flight that is not wiped out.
    const std::function<void()> on_rest = next == target ? std::exchange(flight_, {})->onRest : nullptr;
    MoveTo(next);
    if (on_rest) on_rest();
  } else if (moving_) {
    Coast(seconds);
  }
  dragged_ = {};

  // moving_ outlasts the end of a drag, which is what lets Coast take over on the next frame. It
  // drops once a frame leaves the scroll unchanged, and onStoppedMoving is sent on that change
  // only.
  const bool was_moving = std::exchange(moving_, dragging_ || flight_ || clipOffset != before);
  bar_alpha_ = moving_ ? 1 : std::max(bar_alpha_ - seconds / kBarFadeSeconds, 0.0f);
  if (was_moving && !moving_) onStoppedMoving();
}

void ScrollView::Coast(float seconds) {
  // A new press inside the view stops a throw under the finger.
  const bool caught = Input::WentDown() && Input::Pressed() && Input::Pressed()->IsInside(GetNode());
  if (caught || velocity_.Length() < kRestingSpeed) velocity_ = {};
  Vec2 next = clipOffset + velocity_ * seconds;
  const bool overrun = restrictWithinPanel && Clamped(next) != next;
  // Beyond the end, a tenth of a second leaves about 5 percent of the speed, and the pull below
  // then brings the scroll back to the limit.
  velocity_ *= std::exp(-(overrun ? kOverrunFriction : kFriction) * seconds);
  if (overrun) next = Approach(next, Clamped(next), kReturnStrength, seconds);
  MoveTo(next);
}

void ScrollView::BeforeChildren(const Rect& around) {
  FollowAnchors(around);
  // Sides that are neither set nor stretched fill the surrounding rectangle, so the size of the
  // view does not depend on what it scrolls.
  if (!FixedWidth()) SetWidth(around.width);
  if (!FixedHeight()) SetHeight(around.height);
}

bool ScrollView::AfterChildren() {
  // Both rectangles are replaced before the early return, because Range needs them during drags
  // and flights as well.
  const Rect old_content = std::exchange(content_, ContentBounds());
  const Rect old_window = std::exchange(window_, PivotRect());
  if (!restrictWithinPanel || dragging_ || flight_) return false;
  if (at_start_) {
    const Rect range = Range();
    MoveTo(Vec2{range.x, range.y} + PivotFraction(contentPivot) * range.Size());
  } else if (!moving_ && window_ != old_window) {
    // A screen of another size, which may reflow the content too: held within what it can show now, the scroll that
    // was chosen is kept for when it can be shown again.
    Show(Clamped(kept_));
  } else if (!moving_ && content_ != old_content) {
    // Here the clamped scroll also becomes the chosen one, unlike after a change of the window.
    // False is returned in either case, since scrolling calls for no further round.
    MoveTo(Clamped(clipOffset));
  }
  return false;
}

void ScrollView::OnDisable() {
  StopMoving();
  dragging_ = moving_ = false;
}

void ScrollView::OnDestroy() {
  for (Signal<>* signal : {&onDragStarted, &onDragFinished, &onMoved, &onStoppedMoving}) signal->Clear();
}

// The bar lies just outside the window, where no row covers it, so its own clip must not cut it.
void ScrollView::Place(DrawScope& scope) const {
  if (Clips()) scope.clip = scope.queue->Clip(scope.clip).outer;
}

void ScrollView::Draw(Canvas& canvas) {
  // The check on the range also guards the divisions below.
  if (!showBar || bar_alpha_ <= 0 || movement != Movement::Vertical || Range().height < 1) return;
  const Rect window = LocalRect();
  // A window of 200 with 600 left to scroll gets a bar of 200 * 200 / 800 = 50, which travels the
  // other 150. Very long content stops at the shortest bar.
  const float length = std::max(window.height * window.height / (window.height + Range().height), kShortestBar);
  const float fraction = Clamp01((clipOffset.y - Range().Bottom()) / Range().height);
  const Rect bar{window.Right() + kBarWidth, window.y + fraction * (window.height - length), kBarWidth, length};
  const Rect quad = bar.Grown(1, 1);
  const Rgba8 ink = canvas.Tinted(Color().WithAlpha(0.4f * bar_alpha_));
  canvas.list.Add({quad, {-quad.width / 2, -quad.height / 2, quad.width, quad.height}, ink, ink},
                  {Brush::kBox, nullptr, {kBarWidth / 2, length / 2, kBarWidth / 2, 0}});
}

Handle<ScrollView> CenterOnChild::View() const { return GetInParents<ScrollView>(); }

void CenterOnChild::OnFirstFrame() {
  const Handle<ScrollView> view = View();
  if (!view) return;
  view->restrictWithinPanel = false;  // the first and the last child must reach the middle too
  view->dragWhenFitting = true;
  view->onDragFinished.Add(BindWeak(&CenterOnChild::AfterDrag));
  // A child that was centred before the first frame keeps its place.
  if (!centered_) {
    view->UpdateLayout();
    if (const Handle<Node> nearest = Nearest(view->Scroll())) CenterOn(nearest, true);
  }
}

void CenterOnChild::OnDestroy() {
  onCenter.Clear();
  onFinished.Clear();
}

void CenterOnChild::CenterOn(const NodeLike& child, bool instant) {
  const Handle<ScrollView> view = View();
  if (!view || !child) return;
  // Repeated here because this may be called before the first frame, and the limits would pull the
  // outer children away from the middle.
  view->restrictWithinPanel = false;
  view->UpdateLayout();
  centered_ = child->GetNode();
  if (instant) {
    view->SetScroll(view->ScrollToCenter(child));
  } else {
    view->SpringTo(view->ScrollToCenter(child), springStrength, BindWeak([this] { onFinished(); }));
  }
  // Sent when the move begins, whereas onFinished waits for the arrival and stays silent if a drag
  // or another flight cuts the spring short.
  onCenter(centered_);
  if (instant) onFinished();
}

void CenterOnChild::Recenter() {
  if (const Handle<ScrollView> view = View()) CenterOn(Nearest(view->Scroll()));
}

Handle<Node> CenterOnChild::Nearest(Vec2 scroll) const {
  const Handle<ScrollView> view = View();
  Handle<Node> nearest;
  float least = std::numeric_limits<float>::max();
  for (Handle<Node> child : GetNode()->Children()) {
    // An inactive child is given the least distance so far and so fails the next test. Of two
    // equally near children the earlier one stays.
    const float distance = child->IsActive() ? Distance(view->ScrollToCenter(child), scroll) : least;
    if (distance >= least) continue;
    least = distance;
    nearest = child;
  }
  return nearest;
}

void CenterOnChild::AfterDrag() {
  if (!IsRunning()) return;
  const Handle<ScrollView> view = View();
  // Looks ahead along the throw: a speed that decays by kFriction covers speed / kFriction in all,
  // and a quarter of that is used. A momentum of 1200 looks 100 units ahead.
  Handle<Node> chosen = Nearest(view->Scroll() + view->Momentum() / (4 * kFriction));
  const Vec2 home = chosen ? view->ScrollToCenter(chosen) : Vec2{};
  const Vec2 pulled = view->Scroll() - home;
  // A short pull that would fall back to the same child still turns the page once it reaches the
  // threshold.
  if (chosen && chosen == centered_ && pulled.Length() >= nextPageThreshold) {
    // The next child in the direction of the pull, if there is one.
    float least = std::numeric_limits<float>::max();
    for (Handle<Node> child : GetNode()->Children()) {
      const float ahead = child->IsActive() ? Dot(view->ScrollToCenter(child) - home, pulled.Normalized()) : 0;
      // Leaves out the centred child itself, those behind the pull and inactive ones. With
      // children 300 and 600 ahead and one at -300, the one at 300 is taken; if none is ahead, the
      // view springs back.
      if (ahead < 1 || ahead >= least) continue;
      least = ahead;
      chosen = child;
    }
  }
  CenterOn(chosen);
}
