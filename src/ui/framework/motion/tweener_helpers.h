#pragma once

#include "platform/scene/tweener.h"

class ParticleSystem;

// Replays the tweeners on and below its node whenever it is shown.
class ResetTweener : public Component {
 public:
  bool resetChildren = true;

  void Reset();
  void Stop();

 protected:
  void OnEnable() override { Reset(); }

 private:
  List<Handle<Tweener>> Tweeners() const;
};

// Rewinds the tweeners below its node when it is hidden, and plays them when it is shown.
class TweenRewinder : public Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Tweeners that start together.
class TweenerGroup : public Component {
 public:
  List<Handle<Tweener>> tweens;

  void StartTween();
  void StopTween();
  bool IsTweening() const;

 protected:
  void OnCreate() override { StopTween(); }
};

// Keeps a token of the world map readable as the camera zooms.
class TokenZoomScaler : public Component {
 public:
  float curScale = -1;

  void ChangeScale(float scale, float time, float delay, Ease ease);
};

// With `force`, holds the particles below its node at one moment of their effect.
class ParticleRewinder : public Component {
 public:
  float time = 0;
  bool force = false;

 protected:
  void OnFirstFrame() override;

 private:
  void OnFrame() override;

  List<Handle<ParticleSystem>> particles;
};

// Switches off its node's clips once the present one has run through, which holds the last pose.
class AppearAnimationControl : public Component {
 private:
  void OnLateFrame() override;
};
