#pragma once

#include "platform/scene/signal.h"
#include "platform/scene/tween.h"

enum class TweenStyle { Once, Loop, PingPong };

// A tween that a scene file sets up and that can be reset, replayed and reversed. It plays while it is enabled, and
// disables itself at the end.
class Tweener : public Component {
 public:
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::Linear;
  Curve curve;  // over 0..1; replaces `ease` unless empty
  TweenStyle repeat = TweenStyle::Once;
  bool ignoreTimeScale = false;
  bool ambient = false;  // an idle motion, which holds still while the screen is at rest (ScreenRest)
  Signal<> onFinished;

  // These go on from where it stands.
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  void Toggle() { Play(progress_ <= 0 || (progress_ < 1 && !forward_)); }
  // Goes to the end that the present direction starts from, and shows it.
  void ResetToBeginning();
  void Replay();  // forward from the start

  // Shows the state at 0..1 of the duration.
  void Sample(float progress);
  float Progress() const { return progress_; }
  bool IsForward() const { return forward_; }

  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

 protected:
  // `factor` is the eased progress.
  virtual void Apply(float factor) = 0;

  void OnDisable() override { waited_ = 0; }
  void OnDestroy() override { onFinished.Clear(); }

 private:
  // Late, so that one switched on by a routine shows its first state in that same frame.
  void OnLateFrame() override;

  float progress_ = 0;
  float waited_ = 0;
  bool forward_ = true;
};

class PositionTweener : public Tweener {
 public:
  Vec3 from{0, 0, 0};
  Vec3 to{0, 0, 0};
  bool worldSpace = false;
  // Above 0, the place moves from `from` in whole steps of this many units: a slow idle sway then changes the picture
  // only when it has gone a step, instead of every frame by a sliver of a pixel.
  float step = 0;

  void SetStartToCurrentValue() override { from = Current(); }
  void SetEndToCurrentValue() override { to = Current(); }

 protected:
  void Apply(float factor) override;

 private:
  Vec3 Current() const;
};

class ScaleTweener : public Tweener {
 public:
  Vec3 from{1, 1, 1};
  Vec3 to{1, 1, 1};

  void SetStartToCurrentValue() override { from = GetNode()->LocalScale(); }
  void SetEndToCurrentValue() override { to = GetNode()->LocalScale(); }

 protected:
  void Apply(float factor) override;
};

class RotationTweener : public Tweener {
 public:
  Vec3 from{0, 0, 0};
  Vec3 to{0, 0, 0};

  void SetStartToCurrentValue() override { from = GetNode()->LocalEuler(); }
  void SetEndToCurrentValue() override { to = GetNode()->LocalEuler(); }

 protected:
  void Apply(float factor) override;
};

class AlphaTweener : public Tweener {
 public:
  float from = 1;
  float to = 1;
  // Above 0, the alpha goes from `from` in steps of this size: a slow glow's pulse then changes the picture a few
  // times a second instead of every frame.
  float step = 0;

  void SetStartToCurrentValue() override { from = Current(); }
  void SetEndToCurrentValue() override { to = Current(); }

 protected:
  void Apply(float factor) override;

 private:
  float Current() const;
};

class ColorTweener : public Tweener {
 public:
  Color from{1, 1, 1, 1};
  Color to{1, 1, 1, 1};

  void SetStartToCurrentValue() override { from = Current(); }
  void SetEndToCurrentValue() override { to = Current(); }

 protected:
  void Apply(float factor) override;

 private:
  Color Current() const;
};
