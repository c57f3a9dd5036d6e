#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

// Plays an effect when its node is shown or hidden, so that a screen gets its sounds from its scene file.
class PlaySfxBase : public Component {
 public:
  Ref<AudioClip> curPlayClip;  // [optional]
  float delay = 0;             // seconds of game time
  bool playAwake = true;
  bool playClose = false;
  bool oneShot = true;
  bool FadeIn = false;
  bool FadeOut = false;  // when a loop is stopped

  void Play(bool onClose = false);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  virtual Ref<AudioClip> GetClip() const = 0;

 private:
  Routine PlayDelayed();
  void PlayNow();
};

class PlaySfx : public PlaySfxBase {
 public:
  Ref<AudioClip> clip;  // [optional]

 protected:
  Ref<AudioClip> GetClip() const override { return clip; }
};

// Loops its clip until it is disabled.
class PlaySfxLoop : public PlaySfxBase {
 public:
  Ref<AudioClip> clip;  // [optional]

  void SetClip(const Ref<AudioClip>& newClip);  // and plays it, unless the node is hidden
  void Stop();

 protected:
  void OnCreate() override { oneShot = false; }
  void OnDisable() override;
  Ref<AudioClip> GetClip() const override { return clip; }
};

// Plays one of several clips.
class PlaySfxRandom : public PlaySfxBase {
 public:
  List<Ref<AudioClip>> clips;

 protected:
  void OnCreate() override;
  Ref<AudioClip> GetClip() const override;
};

// Holds several clips, of which code plays one at random.
class SoundsPlayer : public Component {
 public:
  List<Ref<AudioClip>> sounds;

  Ref<AudioClip> GetSfx() const;
  void PlaySfx();
};
