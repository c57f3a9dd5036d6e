/*
 * Moves a node by drag steps, lets it coast on the momentum they build up, and brings it back
 * within bounds. Press and Drag only act once a setting is chosen, which happens on the first
 * frame or through ChangeSetting. Drag moves the node at once and feeds the momentum; OnFrame
 * spends that momentum after the release. A spring does the soft returns, and has to be cancelled
 * whenever the finger takes over.
 */
#include "ui/framework/gestures/draggable_target.h"

#include "platform/render/screen.h"
#include "platform/scene/spring.h"
#include "ui/framework/parts/screen_fit.h"

namespace {

constexpr float kSpringStrength = 13;
constexpr float kDampening = 9;
constexpr float kRestingMomentum = 0.01f;
constexpr float kMomentumUptake = 0.67f;
constexpr float kMomentumStepsASecond = 60;  // momentum is a distance for each of these
constexpr float kYawPerUnit = -0.05f;
constexpr float kYawLimit = 10;

// Lets `momentum` decay for that long, and gives the way covered meanwhile.
Vec2 Dampen(Vec2& momentum, float seconds) {
  // Exponential decay, summed exactly over the time given, so the way covered doesn't depend on
  // the frame rate. A momentum of 3 carries 3 * 60 / 9 = 20 units until it is used up.
  const Vec2 lost = momentum * (1 - std::exp(-kDampening * seconds));
  momentum -= lost;
  return lost * (kMomentumStepsASecond / kDampening);
}

// How far a value lies outside a range, with its sign: 950 against a top of 900 gives 50, and 0
// means inside. Subtracting it leads back to the edge.
float Beyond(float value, float low, float high) { return value - Clamp(value, low, high); }

}  // namespace

void DraggableTarget::BoundInfo::Init() {
  const float tallness = Screen::Size().y / Screen::Size().x;
  if (tallness > 16.0f / 9) {
    left = left_16x9;
    right = right_16x9;
    return;
  }
  // Between the two shapes the sides are blended. A 3:2 screen has a tallness of 1.5 and a share
  // of 0.375, so lefts of -100 and -60 give -85. Wider screens than 4:3 use the 4:3 values.
  const float share = Clamp01((tallness - 4.0f / 3) / (16.0f / 9 - 4.0f / 3));
  left = Lerp(left_4x3, left_16x9, share);
  right = Lerp(right_4x3, right_16x9, share);
}

void DraggableTarget::Settings::Init() {
  BoundInfo::Init();
  // The spring bound has sides of its own to derive; without this they would stay at 0.
  springBound->Init();
}

void DraggableTarget::OnCreate() { heightScale = AdjustCameraZ::GetHeightScale(false); }

void DraggableTarget::OnDisable() {
  StopSpring();
  // Otherwise the node would coast on when enabled again.
  momentum_ = {};
}

void DraggableTarget::ChangeSetting(ESettingType type) {
  currentSetting = type == ESettingType::ZoomIn ? zoomInSetting : defaultSetting;
  currentSetting->Init();
}

void DraggableTarget::StopSpring() { Spring::Cancel(this); }

Vec3 DraggableTarget::CalculateConstrainOffset(const BoundInfo& bounds, CheckDirection direction) const {
  const Vec3 place = GetNode()->LocalPosition();
  return {direction == CheckDirection::Vertical ? 0 : Beyond(place.x, bounds.Left(), bounds.Right()),
          direction == CheckDirection::Horizontal ? 0 : Beyond(place.y, bounds.Bottom(), bounds.Top()), 0};
}

bool DraggableTarget::ConstrainToBounds(bool immediate, CheckDirection direction) {
  const Vec3 offset = CalculateConstrainOffset(*currentSetting, direction);
  if (offset == Vec3{}) return false;
  if (immediate) {
    Move(-offset.XY());
  } else {
    Spring::Move(this, GetNode()->LocalPosition() - offset, kSpringStrength)->ignoreTimeScale = true;
  }
  return true;
}

void DraggableTarget::Move(Vec2 step) { GetNode()->SetLocalPosition(GetNode()->LocalPosition() + Vec3::From(step)); }

void DraggableTarget::StopAt(const BoundInfo& bounds) {
  const Vec3 offset = CalculateConstrainOffset(bounds, CheckDirection::Both);
  Move(-offset.XY());
  // Only the axis that hit the edge stops, so the node can still slide along it.
  if (offset.x != 0) momentum_.x = 0;
  if (offset.y != 0) momentum_.y = 0;
}

void DraggableTarget::Press(bool down) {
  if (!IsEnabled() || !currentSetting) return;
  pressed_ = down;
  if (down) {
    drag_started_ = false;
    momentum_ = {};
    StopSpring();
  } else if (Springs()) {
    ConstrainToBounds(false, CheckDirection::Both);
  }
}

void DraggableTarget::Drag(Vec2 delta) {
  if (!IsEnabled() || !currentSetting) return;
  if (!std::exchange(drag_started_, true) && smoothDragStart) return;
  // The target moves against the finger, so that the map seen by the camera goes with it.
  Vec2 step = -delta * currentSetting->dragScale * heightScale;
  if (Springs()) {
    const Vec3 outside = CalculateConstrainOffset(*currentSetting, CheckDirection::Both);
    // Beyond the bounds the drag meets resistance: the node follows at half the pace on that axis.
    if (outside.x != 0) step.x /= 2;
    if (outside.y != 0) step.y /= 2;
  }
  Move(step);
  // With the default amount of 35, a step of 10 adds 10 * 0.67 * 0.35, about 2.3, to the momentum.
  momentum_ += step * (kMomentumUptake * momentumAmount / 100);
  if (!Springs()) {
    StopAt(*currentSetting);
  } else if (currentSetting->useSpringBound) {
    StopAt(*currentSetting->springBound);
  }
}

void DraggableTarget::OnFrame() {
  const bool coasting = !pressed_ && momentum_.Length() > kRestingMomentum;
  if (pressed_) {
    StopSpring();
  } else if (afterDragCallback) {
    afterDragCallback(GetNode()->LocalPosition());
  }
  // Runs during a press too, so a finger that rests before letting go doesn't fling the node:
  // after half a second about 1% is left.
  const Vec2 way = Dampen(momentum_, FrameClock::UnscaledDelta());
  if (!coasting) return;
  Move(way);
  if (Springs() && currentSetting->useSpringBound) StopAt(*currentSetting->springBound);
  // Outside the bounds this snaps back or starts the spring, depending on the effect. Inside, a
  // spring still running is cancelled so that it doesn't pull against the coasting.
  if (!ConstrainToBounds(dragEffect == DragEffect::None, CheckDirection::Both)) StopSpring();
}

bool DragTarget::Forwards() const { return IsRunning() && target && target->IsEnabled(); }

void DragTarget::OnPress(bool down) {
  if (Forwards()) target->Press(down);
}

void DragTarget::OnDrag(Vec2 delta) {
  if (Forwards()) target->Drag(delta);
}

void DragCameraRot::OnDrag(Vec2 delta) {
  Vec3 angles = cam->LocalEuler();
  // The angle is brought to the range -180 to 180 before the clamp. A stored 355 means -5; clamped
  // as it is, it would jump to 10.
  angles.y = Clamp(std::remainder(angles.y + delta.x * kYawPerUnit, 360.0f), -kYawLimit, kYawLimit);
  cam->SetLocalEuler(angles);
}
