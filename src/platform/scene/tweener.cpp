/*
 * Carries a progress value between 0 and 1 from one late frame to the next and shows it on the
 * node. OnLateFrame uses up the delay first, then moves the progress in the present direction and
 * ends, wraps or turns it round. Sample clamps and eases the progress, and the Apply of the
 * concrete tweener writes the result to the node or its components.
 */
#include "platform/scene/tweener.h"

#include "platform/scene/rest.h"

void Tweener::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

void Tweener::ResetToBeginning() {
  waited_ = 0;
  Sample(forward_ ? 0 : 1);
}

void Tweener::Replay() {
  // The direction has to be set first, because the reset picks its end by it.
  PlayForward();
  ResetToBeginning();
}

void Tweener::Sample(float progress) {
  progress_ = std::clamp(progress, 0.0f, 1.0f);
  Apply(curve.IsEmpty() ? ApplyEase(ease, progress_) : curve.Evaluate(progress_));
}

void Tweener::OnLateFrame() {
  if (ambient && ScreenRest::AtRest()) return;
  float seconds = ignoreTimeScale ? FrameClock::UnscaledDelta() : FrameClock::Delta();
  // Only the part of the frame that the delay still needs is spent on waiting. With a delay of
  // 0.5, 0.49 waited and a frame of 0.016, 0.01 goes to the delay and 0.006 already moves.
  const float waiting = std::clamp(delay - waited_, 0.0f, seconds);
  waited_ += waiting;
  seconds -= waiting;
  if (waited_ + FrameClock::kTolerance < delay) return Sample(progress_);

  // The share of the present pass that lies behind, whichever way it runs.
  const float done = (forward_ ? progress_ : 1 - progress_) + (duration > 0 ? seconds / duration : 1);
  if (repeat == TweenStyle::Once || duration <= 0) {
    if ((1 - done) * duration > FrameClock::kTolerance) return Sample(forward_ ? done : 1 - done);
    Sample(forward_ ? 1 : 0);
    // Disabling comes before the signal, so a handler that plays the tweener again is not undone.
    SetEnabled(false);
    onFinished();
    return;
  }
  // At 1.3 passes the direction flips and the remaining 0.3 counts from the end just reached, so a
  // forward run shows 0.7. At 2.3 two turns cancel out.
  if (repeat == TweenStyle::PingPong && std::fmod(done, 2.0f) >= 1) forward_ = !forward_;
  const float rest = done - std::floor(done);
  Sample(forward_ ? rest : 1 - rest);
}

Vec3 PositionTweener::Current() const { return worldSpace ? GetNode()->WorldPosition() : GetNode()->LocalPosition(); }

void PositionTweener::Apply(float factor) {
  Vec3 place = Lerp(from, to, factor);
  if (step > 0) {
    const auto stepped = [this](float start, float value) { return start + std::round((value - start) / step) * step; };
    place = {stepped(from.x, place.x), stepped(from.y, place.y), stepped(from.z, place.z)};
  }
  if (worldSpace) {
    GetNode()->SetWorldPosition(place);
  } else {
    GetNode()->SetLocalPosition(place);
  }
}

void ScaleTweener::Apply(float factor) { GetNode()->SetLocalScale(Lerp(from, to, factor)); }

void RotationTweener::Apply(float factor) { GetNode()->SetLocalEuler(Lerp(from, to, factor)); }

float AlphaTweener::Current() const {
  const Handle<Fadable> first = Fadable::Of(GetNode()).GetOr(0).As<Fadable>();
  return first ? first->GetAlpha() : 1;
}

void AlphaTweener::Apply(float factor) {
  float alpha = Lerp(from, to, factor);
  if (step > 0) alpha = from + std::round((alpha - from) / step) * step;
  for (const Handle<Component>& each : Fadable::Of(GetNode())) each.As<Fadable>()->SetAlpha(alpha);
}

Color ColorTweener::Current() const {
  const Handle<Tintable> first = Tintable::Of(GetNode()).GetOr(0).As<Tintable>();
  return first ? first->GetColor() : Color();
}

void ColorTweener::Apply(float factor) {
  for (const Handle<Component>& each : Tintable::Of(GetNode())) each.As<Tintable>()->SetColor(Lerp(from, to, factor));
}
