#pragma once

#include "core/services/sfx_players.h"
#include "platform/scene/node.h"

// A thing on the home card table that answers a tap with a sound and a jump.
class InteractObject : public SoundsPlayer {
 public:
  virtual void Interact(Vec3 hitPoint, Vec3 force);
  virtual void Shoot(Vec3 hitPoint, Vec3 force);
};

class InteractDiamond : public InteractObject {
 public:
  void Shoot(Vec3 hitPoint, Vec3 force) override { InteractObject::Shoot(hitPoint, force / 4); }
};

// Goes out, or lights up again, on every second to tenth tap.
class InteractCandle : public InteractObject {
 public:
  Handle<Node> candleOnEff;
  Handle<Node> candleOffEff;
  Handle<Node> fireSplashEff;
  Ref<AudioClip> candleOnSound;             // [optional]
  Ref<AudioClip> candleOffSound;            // [optional]
  Ref<AudioClip> candleTouchSound_TurnOn;   // [optional]
  Ref<AudioClip> candleTouchSound_TurnOff;  // [optional]
  int count = 0;                            // taps that it will still bear
  bool isCandleOn = true;

  void Interact(Vec3 hitPoint, Vec3 force) override;

 protected:
  void OnFirstFrame() override;

 private:
  void DrawCount();
};
