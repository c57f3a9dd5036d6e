/*
 * Keeps markers, bars and hidden objects in step with scroll views. The vertical marker clamps its
 * target's height to the band that ScrollBand computes, and the progress bar moves that marker
 * itself before measuring its fill up to it. The drag switch holds the one view that the current
 * drag scrolls until the drag ends. The clipping check switches objects on and off by comparing
 * rectangles at the end of the frame.
 */
#include "ui/framework/lists/list_trackers.h"

#include "platform/widgets/scroll_view.h"

// Offsets count in the view's units and are scaled with it: centre 0, scale 0.01, height 600 and
// offsets 20 above and 0 below give -3 to 3.2. A positive minYOffset lowers the bottom.
std::pair<float, float> ScrollBand(const Handle<ScrollView>& view, const Handle<Node>& middle, float maxYOffset,
                                   float minYOffset) {
  const float centre = middle ? middle->WorldPosition().y : view->WorldCenter().y;
  const float scale = view->GetNode()->WorldScale().y;
  const float reach = view->Height() / 2;
  return {centre - (reach + minYOffset) * scale, centre + (reach + maxYOffset) * scale};
}

std::pair<float, float> TrackListItem::Limits() const {
  return ScrollBand(scrollView, scrollParent, scrollMaxYOffset, scrollMinYOffset);
}

void TrackListItem::Track() {
  const auto [bottom, top] = Limits();
  // The bottom is applied last, so it wins should negative offsets turn the band upside down.
  const float y = targetObj ? std::max(bottom, std::min(targetObj->WorldPosition().y, top)) : bottom;
  GetNode()->SetWorldPosition({0, y, 0});
}

void TrackListItem::GoToMaxPos() { GetNode()->SetWorldPosition({0, Limits().second, 0}); }

void TrackListItemHorizontal::Track() {
  if (!scrollView) return;
  const float centre = scrollView->WorldCenter().x;
  const float reach = scrollView->Width() / 2 * scrollView->GetNode()->WorldScale().x;
  const float left = centre - reach;
  const float x = targetObj ? std::max(left, std::min(targetObj->WorldPosition().x, centre + reach)) : left;
  Vec3 at = GetNode()->WorldPosition();
  at.x = x;
  GetNode()->SetWorldPosition(at);
}

void TrackItemVerticalProgressBar::Apply(const Handle<Node>& target, bool isTopItem) {
  fillToTop = isTopItem;
  cursor->targetObj = target;
  // Places marker and fill at once, not only at the end of the frame.
  OnLateFrame();
}

void TrackItemVerticalProgressBar::OnLateFrame() {
  if (!progressFG || !scrollview || !cursor) return;
  // Moved here first, so that the fill never measures last frame's marker, whichever component
  // runs first.
  cursor->Track();
  const Handle<Node> line = progressFG->GetNode();
  // A full bar reaches a little past the view's top, so that no gap shows above the top row.
  constexpr float kOvershoot = 3;
  const Vec3 top = fillToTop ? scrollview->GetNode()->ToWorld(Vec3{0, scrollview->LocalRect().Top() + kOvershoot, 0})
                             : cursor->GetNode()->WorldPosition();
  // Measured in the bar's own space, so scaling does not matter; a marker below the bar's foot
  // gives 0, not a negative height.
  progressFG->SetHeight(std::max(0.0f, line->ToLocal(top).y - progressFG->LocalRect().Bottom()));
}

void TrackObjectCenter::Reposition() {
  if (!target) return;
  Vec3 position = GetNode()->WorldPosition();
  position.x = std::min(target->WorldPosition().x, MaxX);
  GetNode()->SetWorldPosition(position);
}

void TrackObjectCenter::OnFrame() {
  if (!OnlyRepositionOnStart) Reposition();
}

void UISwapDragScrollView::OnPress(bool down) {
  if (!down) return Release();
  // The direction is not known yet, so both views stop coasting.
  horizontalScrollView->StopMoving();
  verticalScrollView->StopMoving();
}

bool UISwapDragScrollView::TakesDrag(Vec2 direction) {
  // A tie goes to the horizontal view: (3, -3) scrolls sideways, (2, -5) up or down.
  curScrollView = std::abs(direction.x) >= std::abs(direction.y) ? horizontalScrollView : verticalScrollView;
  curScrollView->OnDragStart();
  return true;
}

void UISwapDragScrollView::OnDrag(Vec2 delta) {
  if (curScrollView) curScrollView->OnDrag(delta);
}

void UISwapDragScrollView::Release() {
  // Cleared before the call, so that release, drag end and disabling together end a drag once.
  if (const Handle<ScrollView> view = std::exchange(curScrollView, nullptr)) view->OnDragEnd();
}

void ClippingChecker::OnFirstFrame() {
  myWidget = Get<Widget>();
  // Copied once: later changes to `targets` have no effect, so use Add and Remove.
  for (const Ref<TargetInfo>& info : targets) Add(info->widget, info->target);
}

void ClippingChecker::Add(const Handle<Widget>& widget, const Handle<Node>& object) {
  if (widget && object) targetList.Add({widget, object});
}

void ClippingChecker::Remove(const Handle<Widget>& widget, const Handle<Node>& object) {
  if (widget && object) targetList.Remove({widget, object});
}

void ClippingChecker::StopClipping() {
  // Disabled first, or the next check could hide them again.
  SetEnabled(false);
  for (const auto& [widget, object] : targetList) {
    if (object) object->SetActive(true);
  }
}

void ClippingChecker::OnLateFrame() {
  if (!myWidget) return;
  const Rect window = myWidget->LocalRect().Grown(0.01f, 0.01f);  // an edge on the edge is inside
  for (const auto& [widget, object] : targetList) {
    if (!widget || !object) continue;
    const Rect box = widget->BoundsIn(this);
    // Two opposite corners are enough, as both rectangles are upright in this node's space.
    object->SetActive(window.Contains({box.Left(), box.Bottom()}) && window.Contains({box.Right(), box.Top()}));
  }
}
