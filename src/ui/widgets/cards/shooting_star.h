#pragma once

#include "platform/scene/node.h"

class AudioClip;
class ParticleSystem;
class Tweener;

// The star of a grade-up: its tweens play as they were authored, and after a moment the back part joins the star and
// the star's particles burst. The card screens place it at the new grade icon and call Go.
class ShootingStar : public Component {
 public:
  Handle<Node> star;
  Handle<Node> back;
  Ref<AudioClip> soundStar;
  List<Handle<Tweener>> tweeners;  // [optional] every tween under it, gathered when it is created
  List<float> delays;
  List<float> durations;
  float fusionSec = 0.3f;
  List<Handle<ParticleSystem>> starEffect;  // [optional]

  void Go(bool isTr);  // the flag changes nothing

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  Routine Fusion();
};
