#pragma once

#include "platform/scene/node.h"

class Widget;

// Linear fades and slides in real time. One that is reversed half way goes back from where it is.

struct FromToValue {
  float from = 0;
  float to = 0;

  float GetCurValue(float rate) const { return Lerp(from, to, Clamp01(rate)); }
  void SetTo(float value) { from = std::exchange(to, value); }
};

class UIAnim : public Component {
 public:
  static constexpr float DEFAULT_DURATION = 0.25f;

  bool onAnimate() const { return _elapsed < _duration; }
  virtual void AddElapsed(float delta) = 0;
  virtual void InitElapsed();

 protected:
  UIAnim() = default;
  float Advance(float delta);  // gives the share of the duration that has passed

  float _elapsed = 0;
  float _duration = DEFAULT_DURATION;

 private:
  bool has_run_ = false;
};

class UIAnimFade : public UIAnim {
 public:
  void AlphaTo(float alpha, float duration);
  void AddElapsed(float delta) override;

 protected:
  void OnCreate() override;

 private:
  Handle<Widget> _rect;  // the widget it fades
  FromToValue _alpha{1, 1};
};

class UIAnimMove : public UIAnim {
 public:
  void MoveTo(float x, float y, float duration);
  void AddElapsed(float delta) override;

 protected:
  void OnCreate() override;

 private:
  FromToValue posX;
  FromToValue posY;
};

// Runs animations together.
class UIAnimController : public Component {
 public:
  bool onAnimate() const { return _onAnim.IsRunning(); }
  void Go(List<Handle<UIAnim>> animations);

 private:
  Routine Animate(List<Handle<UIAnim>> animations);

  RoutineHandle _onAnim;
};

// Slides and fades its node between a shown and a hidden place. It starts out counting as hidden.
class UIAnimShowHide : public UIAnimController {
 public:
  Vec2 vecShow;
  Vec2 vecHide;
  bool isFadeOut = false;  // and deactivates the node once hidden
  float duration = UIAnim::DEFAULT_DURATION;

  void Show(bool show);

 protected:
  void OnCreate() override;

 private:
  Routine ShowOrHide(bool show);

  Handle<UIAnimFade> _animFade;
  Handle<UIAnimMove> _animMove;
  bool _show = false;
  RoutineHandle _animRoutine;
};
