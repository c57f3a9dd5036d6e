#include "ui/framework/parts/swipe_checker.h"

#include "platform/render/screen.h"
#include "platform/widgets/scroll_view.h"

namespace {

Vec2 MovedSincePress() { return (Input::Position() - Input::PressPosition()) / Screen::Scale(); }

}  // namespace

void SwipeChecker::OnDestroy() {
  for (Signal<>* signal : {&onPress, &onLeft, &onRight, &onDragEnd}) signal->Clear();
  onDrag.Clear();
}

void SwipeChecker::OnPress(bool down) {
  if (down) onPress();
}

bool SwipeChecker::TakesDrag(Vec2 direction) {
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
  if (std::abs(Along(moved)) >= Input::kDragThreshold) {
    view->SetEnabled(false);  // which ends its drag
    view->SetEnabled(true);
  } else if (std::abs(Across(moved)) >= Input::kDragThreshold) {
    waitDragEnd = view;
    onDragEnd();
    return true;
  }
  return false;
}

void SwipeChecker::OnDrag(Vec2 delta) {
  if (!IsEnabled() || YieldsToScrollView()) return;
  onDrag(Along(delta));
  AddDelta(Along(delta));
}

void SwipeChecker::OnDragEnd() {
  if (!IsEnabled() || std::exchange(waitDragEnd, nullptr)) return;
  AddDelta(0);  // a finger that rested before it let go has no speed

  if (CheckSpeed() && std::abs(recentSpeed) > TRIGGER_SPEED) return recentSpeed > 0 ? onRight() : onLeft();
  const float distance = Along(MovedSincePress());
  if (std::abs(distance) > TRIGGER_DIST) return distance > 0 ? onRight() : onLeft();
  onDragEnd();
}

float SwipeChecker::GetThreshold() { return Input::kDragThreshold; }

float SwipeChecker::GetTotalMoveLength(bool vertical) {
  const Vec2 moved = MovedSincePress();
  return std::abs(vertical ? moved.y : moved.x);
}

bool SwipeChecker::CheckSpeed() const { return GetTotalMoveLength(isVertical) > GetThreshold(); }

void SwipeChecker::AddDelta(float delta) {
  const double now = FrameClock::RealNow();
  while (!recentDelta.Empty() && recentDelta.First().time <= now - CHECK_TIME) {
    totalRecentDelta -= recentDelta.RemoveAt(0).delta;
  }
  recentDelta.Add({now, delta});
  totalRecentDelta += delta;
  const double span = now - recentDelta.First().time;
  recentSpeed = recentDelta.Count() >= 2 && span > 0 ? static_cast<float>(totalRecentDelta / span) : 0;
}
