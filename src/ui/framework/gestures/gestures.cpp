/*
 * Recognises pointer strokes and drives a pointing finger. A press starts a record of the cells
 * passed, and its release first looks for a matching pattern, then for a swipe by direction and
 * length. The finger guide is set up by StartDragGuide and then moves in each frame for as long as
 * its clip keeps `animating` on.
 */
#include "ui/framework/gestures/gestures.h"

#include "platform/render/screen.h"
#include "platform/scene/clip.h"
#include "platform/widgets/input.h"
#include "ui/framework/parts/small_controls.h"

namespace {

int CellAt(Vec2 point) {
  // The clamp keeps a point on the far edge in the last third. On a 300 by 900 screen, the point
  // (250, 450) gives 1 + 2 + 3 = cell 6.
  const auto third = [](float value, float whole) { return Clamp(FloorToInt(value / (whole / 3)), 0, 2); };
  return 1 + third(point.x, Screen::Size().x) + 3 * third(point.y, Screen::Size().y);
}

Gesture::Type DirectionOf(Vec2 way) {
  if (std::abs(way.y) < std::abs(way.x)) return way.x > 0 ? Gesture::Type::Right : Gesture::Type::Left;
  return way.y > 0 ? Gesture::Type::Up : Gesture::Type::Down;
}

}  // namespace

void CheckGesture::OnCreate() {
  if (gestures.Empty()) gestures = GetAll<Gesture>();
}

void CheckGesture::OnFrame() {
  if (!pressed_) {
    if (!Input::WentDown()) return;
    pressed_ = true;
    // Decided at the press, so what lies under the finger later in the stroke doesn't matter.
    on_empty_space_ = FallThrough::CheckFallThrough(Input::Selected());
    press_position_ = Input::Position();
    cells_.clear();
    last_cell_ = -1;
    return;
  }
  // A cell is added only when it changes: 1, 1, 2, 2, 5 is kept as "125".
  if (const int cell = CellAt(Input::Position()); std::exchange(last_cell_, cell) != cell) cells_ += ToText(cell);
  pressed_ = Input::IsDown() && !Input::WentUp();
  if (Input::WentUp()) Finish();
}

void CheckGesture::Finish() {
  const Handle<Gesture> drawn = gestures.Find([&](const Handle<Gesture>& gesture) {
    // Only the end of the stroke has to match, so "369" is found in "12369". The first match in
    // the list wins, and rules out a swipe.
    return gesture->type == Gesture::Type::Pattern && cells_.ends_with(gesture->pattern);
  });
  if (drawn) return drawn->fucn();
  const Vec2 way = Input::Position() - press_position_;
  if (!on_empty_space_ || justPattern || way.Length() <= ACTION_LENGTH) return;
  for (Handle<Gesture> gesture : gestures) {
    if (gesture->type == DirectionOf(way)) gesture->fucn();
  }
}

void FingerGuide::StartDragGuide(const Handle<Node>& newTarget, Vec3 offset, const std::string& clipName) {
  // Cleared before the clip plays, so the finger stays put until the new clip turns `animating`
  // on.
  animating = false;
  progress = 0;
  SetActive(true);
  root->SetActive(true);
  target = newTarget;
  targetPosAdd = offset;
  anim->Stop();
  anim->Play(clipName.empty() || Text::EqualsIgnoreCase(clipName, "none") ? "Drag" : clipName);
}

void FingerGuide::OnFrame() {
  if (!target || !animating) return;
  finger->SetWorldPosition(Lerp(finger->Parent()->WorldPosition(), target->WorldPosition() + targetPosAdd, progress));
  // The guide hangs under the thing it points at, whose turn and size it must not share.
  const Vec3 scale = target->LocalScale();
  // A scale of 2 is undone by 0.5; a scale of 0 has no inverse and leaves the factor at 1.
  const auto undo = [](float factor) { return factor == 0 ? 1 : 1 / factor; };
  GetNode()->SetLocalEuler(-target->LocalEuler());
  GetNode()->SetLocalScale(Vec3{undo(scale.x), undo(scale.y), undo(scale.z)});
}
