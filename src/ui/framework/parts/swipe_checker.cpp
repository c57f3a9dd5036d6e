/*
 * Tells swipes along one axis from drags that belong to a scroll view. Each drag step first
 * settles who owns the touch; if it is the checker, the step is converted to design units,
 * signalled and added to a sliding window of recent steps. On release the speed over that window
 * is tried first, then the whole distance, and if neither is enough the plain end is signalled.
 */
#include "ui/framework/parts/swipe_checker.h"

#include "platform/render/screen.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/widget.h"

namespace {

Vec2 MovedSincePress() { return Input::Position() - Input::PressPosition(); }  // in pixels

}  // namespace

void SwipeCheckerHelper::OnFirstFrame() {
  if (fullScreenWidget) SwipeChecker::screenSize = fullScreenWidget->Size();
  SetEnabled(false);
}

void SwipeChecker::OnDestroy() {
  for (Signal<>* signal : {&onPress, &onLeft, &onRight, &onDragEnd}) signal->Clear();
  onDrag.Clear();
}

void SwipeChecker::OnPress(bool down) {
  if (down) onPress();
}

bool SwipeChecker::TakesDrag(Vec2 direction) {
  // An exact diagonal counts as along the axis.
  return IsEnabled() && std::abs(Along(direction)) >= std::abs(Across(direction));
}

Handle<ScrollView> SwipeChecker::GetDraggingScrollView() const {
  return scrollViews.Find([](const Handle<ScrollView>& view) { return view && view->IsDragging(); });
}

bool SwipeChecker::YieldsToScrollView() {
  if (waitDragEnd && waitDragEnd->IsDragging()) return true;
  waitDragEnd = nullptr;
  const Handle<ScrollView> view = GetDraggingScrollView();
  if (!view) return false;

  const Vec2 moved = MovedSincePress();
  // Tested before the other axis, so a touch past the threshold on both stays a swipe. Short of it
  // on both, nothing is decided yet and the step is still reported.
  if (std::abs(Along(moved)) >= GetThreshold()) {
    view->SetEnabled(false);  // which ends its drag
    view->SetEnabled(true);
  } else if (std::abs(Across(moved)) >= GetThreshold()) {
    waitDragEnd = view;
    onDragEnd();
    return true;
  }
  return false;
}

void SwipeChecker::OnDrag(Vec2 delta) {
  if (!IsEnabled() || YieldsToScrollView()) return;
  const Vec2 pixels = delta * Screen::Scale();  // the input's steps come in design units
  const float step = ConvertDelta(pixels.x, pixels.y);
  onDrag(step);
  AddDelta(step);
}

void SwipeChecker::OnDragEnd() {
  // A touch left to a scroll view has had its onDragEnd already. The exchange also clears the mark
  // for the next touch.
  if (!IsEnabled() || std::exchange(waitDragEnd, nullptr)) return;
  // The empty step drops those older than CHECK_TIME and stretches the span: after a rest of 0.3
  // seconds it stands alone and the speed is 0.
  AddDelta(0);  // a finger that rested before it let go has no speed

  if (CheckSpeed() && std::abs(recentSpeed) > TRIGGER_SPEED) return recentSpeed > 0 ? onRight() : onLeft();
  const Vec2 moved = MovedSincePress();
  const float distance = ConvertDelta(moved.x, moved.y);
  if (std::abs(distance) > TRIGGER_DIST) return distance > 0 ? onRight() : onLeft();
  onDragEnd();
}

float SwipeChecker::GetThreshold() { return Input::kDragThreshold * Screen::Scale(); }

float SwipeChecker::GetTotalMoveLength(bool vertical) {
  const Vec2 moved = MovedSincePress();
  return std::abs(vertical ? moved.y : moved.x);
}

bool SwipeChecker::CheckSpeed() const { return GetTotalMoveLength(isVertical) > GetThreshold(); }

float SwipeChecker::ConvertDelta(float dx, float dy) const {
  const float size = isVertical ? screenSize.y : screenSize.x;
  if (size <= 0) return isVertical ? dy : dx;
  // A step of 540 pixels on a screen 1080 wide, with a size of 720, becomes 360 units.
  return isVertical ? dy / Screen::Height() * size : dx / Screen::Width() * size;
}

void SwipeChecker::AddDelta(float delta) {
  const double now = FrameClock::RealNow();
  while (!recentDelta.Empty() && recentDelta.First().time <= now - CHECK_TIME) {
    totalRecentDelta -= recentDelta.RemoveAt(0).delta;
  }
  recentDelta.Add({now, delta});
  totalRecentDelta += delta;
  const double span = now - recentDelta.First().time;
  // Two steps at different times are needed, or the span would be zero. Steps of 4 and 6 units 0.1
  // seconds apart give 100 a second.
  recentSpeed = recentDelta.Count() >= 2 && span > 0 ? static_cast<float>(totalRecentDelta / span) : 0;
}
