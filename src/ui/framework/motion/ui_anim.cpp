/*
 * Runs fades and slides by elapsed time. A caller first sets a target and duration on each
 * animation, then Go gives them to one routine, which initialises their elapsed time and advances
 * them until each has reached its duration. Showing and hiding adds a second routine that waits
 * for the first and may then deactivate the node.
 */
#include "ui/framework/motion/ui_anim.h"

#include "platform/widgets/widget.h"

// A reversal mirrors the elapsed time. A 0.25 second fade from 1 to 0, turned at 0.1, stands at
// 0.6; it resumes at 0.15 from 0 to 1, again 0.6. Without has_run_, a fresh animation would begin
// at its end.
void UIAnim::InitElapsed() { _elapsed = has_run_ && onAnimate() ? _duration - _elapsed : 0; }

float UIAnim::Advance(float delta) {
  has_run_ = true;
  _elapsed += delta;
  return _duration > 0 ? _elapsed / _duration : 1;
}

void UIAnimFade::OnCreate() {
  _rect = Get<Widget>();
  if (_rect) _alpha.from = _alpha.to = _rect->GetAlpha();  // a node without a widget keeps 1 to 1 and fades nothing
}

void UIAnimFade::AlphaTo(float alpha, float duration) {
  _duration = duration;
  _alpha.SetTo(alpha);
}

void UIAnimFade::AddElapsed(float delta) {
  const float t = Advance(delta);
  if (_rect) _rect->SetAlpha(_alpha.GetCurValue(t));
}

void UIAnimMove::OnCreate() {
  posX.from = posX.to = GetNode()->LocalPosition().x;
  posY.from = posY.to = GetNode()->LocalPosition().y;
}

void UIAnimMove::MoveTo(float x, float y, float duration) {
  posX.SetTo(x);
  posY.SetTo(y);
  _duration = duration;
}

void UIAnimMove::AddElapsed(float delta) {
  const float rate = Advance(delta);
  GetNode()->SetLocalPosition({posX.GetCurValue(rate), posY.GetCurValue(rate), GetNode()->LocalPosition().z});
}

void UIAnimController::Go(List<Handle<UIAnim>> animations) {
  _onAnim.Stop();
  _onAnim = StartRoutine(Animate(std::move(animations)));
}

Routine UIAnimController::Animate(List<Handle<UIAnim>> animations) {
  animations.RemoveAll([](const Handle<UIAnim>& animation) { return !animation; });
  for (Handle<UIAnim> animation : animations) animation->InitElapsed();
  while (!animations.Empty()) {
    // Dividing by the time scale keeps real time: at double speed each fixed step counts for half.
    // A scale of zero would divide by zero.
    const float realStep = FrameClock::kFixedStep / (FrameClock::Scale() > 0 ? FrameClock::Scale() : 1);
    for (Handle<UIAnim> animation : animations) animation->AddElapsed(realStep);
    animations.RemoveAll([](const Handle<UIAnim>& animation) { return !animation->onAnimate(); });
    co_await NextFixedStep();
  }
}

void UIAnimShowHide::OnCreate() {
  _animFade = isFadeOut ? GetOrAdd<UIAnimFade>() : Get<UIAnimFade>();
  _animMove = Distance(vecShow, vecHide) >= 1e-5f ? GetOrAdd<UIAnimMove>() : Get<UIAnimMove>();
}

void UIAnimShowHide::Show(bool show) {
  if (show) SetActive(true);
  // Also cancels the deactivation that an unfinished hide would end with.
  _animRoutine.Stop();
  if (IsActiveInScene()) _animRoutine = StartRoutine(ShowOrHide(show));
}

Routine UIAnimShowHide::ShowOrHide(bool show) {
  if (std::exchange(_show, show) == show) co_return;
  const Vec2 place = show ? vecShow : vecHide;
  // Targets and durations come before Go, as InitElapsed reads the new duration.
  if (_animFade) _animFade->AlphaTo(show ? 1 : 0, duration);
  if (_animMove) _animMove->MoveTo(place.x, place.y, duration);
  Go({_animFade, _animMove});
  while (onAnimate()) co_await NextFixedStep();
  if (isFadeOut && !show && _animFade) SetActive(false);
}
