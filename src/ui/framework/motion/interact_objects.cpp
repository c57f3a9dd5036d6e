/*
 * Answers taps on objects: a plain one plays a sound and is pushed through its rigid body, while a
 * candle splashes on each tap and changes between lit and out once its drawn count is used up.
 */
#include "ui/framework/motion/interact_objects.h"

#include "core/math_util.h"
#include "core/services/sound_manager.h"
#include "platform/physics/physics.h"

void InteractObject::Interact(Vec3 hitPoint, Vec3 force) {
  const Handle<RigidBody> body = Get<RigidBody>();
  // Shoot uses the body unchecked, so this test has to come first.
  if (!body || body->isKinematic) return;
  PlaySfx();
  Shoot(hitPoint, force);
}

void InteractObject::Shoot(Vec3 hitPoint, Vec3 force) { Get<RigidBody>()->AddForceAt(force, hitPoint); }

void InteractCandle::DrawCount() { count = 1 + Util::RandomInt() % 9; }

// The flame starts lit whatever `isCandleOn` says; each change then toggles the flame and flips the flag.
void InteractCandle::OnFirstFrame() {
  DrawCount();
  candleOnEff->SetActive(true);
  candleOffEff->SetActive(false);
}

void InteractCandle::Interact(Vec3 hitPoint, Vec3 force) {
  const Handle<Node> splash = Instantiate(fireSplashEff, this);
  splash->ResetLocalPose();
  splash->SetLocalScale(0.5f);
  splash->SetWorldPosition(hitPoint);
  splash->SetLayerWithChildren(GetNode()->Layer());
  splash->SetActive(true);
  SoundManager::Instance()->PlaySfx(isCandleOn ? candleTouchSound_TurnOff : candleTouchSound_TurnOn);
  // With a count of 1 the first tap returns here and leaves 0, and the second goes on to toggle
  // the flame.
  if (count-- >= 1) return;
  candleOnEff->SetActive(!candleOnEff->IsActive());
  candleOffEff->SetActive(!candleOnEff->IsActive());
  SoundManager::Instance()->PlaySfx(isCandleOn ? candleOffSound : candleOnSound);
  isCandleOn = !isCandleOn;
  DrawCount();
}
