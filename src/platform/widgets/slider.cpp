/*
 * Keeps a value from 0 to 1, shows it as a bar's fill and a thumb's place, and lets a press move
 * it. SetValue clamps, snaps and stores, then Show passes the value to the widgets and listeners
 * hear of it. A scene attribute writes the stored value directly and leaves the showing to
 * OnLoaded. FollowPointer turns the pointer into a fraction of the track and goes through
 * SetValue.
 */
#include "platform/render/camera.h"
#include "platform/scene/attribute.h"
#include "platform/widgets/controls.h"

namespace {

// Where a straight fill starts and where it is full.
std::pair<Vec2, Vec2> Track(const Rect& rect, FillDirection direction) {
  const Vec2 left{rect.Left(), rect.Center().y}, right{rect.Right(), rect.Center().y};
  const Vec2 bottom{rect.Center().x, rect.Bottom()}, top{rect.Center().x, rect.Top()};
  switch (direction) {
    case FillDirection::RightToLeft: return {right, left};
    case FillDirection::BottomToTop: return {bottom, top};
    case FillDirection::TopToBottom: return {top, bottom};
    default: return {left, right};
  }
}

}  // namespace

void ProgressBar::SetValue(float value, bool notify) {
  value = std::isnan(value) ? 0 : Clamp01(value);
  if (numberOfSteps > 1) {
    const auto gaps = static_cast<float>(numberOfSteps - 1);
    // With 5 steps there are 4 gaps, so 0.3 becomes round(1.2) / 4 = 0.25.
    value = std::round(value * gaps) / gaps;
  }
  if (std::exchange(value_, value) == value) return;
  Show();
  // Before the first frame a change is silent, since OnFirstFrame sends the value as it stands
  // then.
  if (notify && started_) onChange(value);
}

void ProgressBar::Show() {
  if (foreground) {
    foreground->fillAmount = value_;
    foreground->fillDirection = fillDirection;
  }
  if (!thumb) return;
  const Handle<Widget> track = foreground ? Handle<Widget>(foreground) : Face();
  // Measured in the space of the thumb's parent, which its local position counts in.
  const auto [empty, full] = Track(track->BoundsIn(thumb->Parent()), fillDirection);
  thumb->SetLocalPosition(Vec3::From(Lerp(empty, full, value_), thumb->LocalPosition().z));
}

bool ProgressBar::SetAttribute(const SceneAttribute& attribute) {
  if (attribute.Is("value")) {
    value_ = Clamp01(attribute.AsFloat());
  } else if (attribute.Is("bar")) {
    const Handle<Plate> bar = Node::Create("bar", this)->Add<Plate>();
    bar->fill = Paint::Parse(attribute.Text());
    bar->anchors = Anchors::Parse("fill 2");
    // Plate::Draw caps this at half the shorter side, so the ends are round at any size.
    bar->radius = std::numeric_limits<float>::max();
    bar->gloss = 0.3f;
    foreground = bar;
  } else {
    return Control::SetAttribute(attribute);
  }
  return true;
}

void ProgressBar::OnLoaded() {
  Control::OnLoaded();
  Show();
}

void ProgressBar::CopyFrom(const Component& original, const CopyMap& map) {
  Control::CopyFrom(original, map);
  value_ = static_cast<const ProgressBar&>(original).value_;
}

void ProgressBar::OnFirstFrame() {
  started_ = true;
  onChange(float{value_});
}

void Slider::OnPress(bool down) {
  if (!IsInteractable()) return;
  if (down) {
    onPressed();
    FollowPointer();
  } else {
    onDragFinished();
  }
}

void Slider::FollowPointer() {
  const Handle<Camera> camera = Input::PressCamera();
  if (!camera || !IsInteractable()) return;
  const Handle<Widget> track = foreground ? Handle<Widget>(foreground) : Face();
  const std::optional<Vec2> point = camera->ScreenToLocal(Input::Position(), *track->GetNode());
  const auto [empty, full] = Track(track->LocalRect(), fillDirection);
  // Only the distance along the track counts: from -100 to 100, a pointer at 50 gives 150 * 200 /
  // (200 * 200) = 0.75. A track of no length would divide by zero.
  if (point && empty != full) SetValue(Dot(*point - empty, full - empty) / Dot(full - empty, full - empty));
}

void Slider::OnDestroy() {
  ProgressBar::OnDestroy();
  onDragFinished.Clear();
}
