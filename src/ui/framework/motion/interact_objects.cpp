#include "ui/framework/motion/interact_objects.h"

#include "core/math_util.h"
#include "core/services/sound_manager.h"
#include "platform/physics/physics.h"

void InteractObject::Interact(Vec3 hitPoint, Vec3 force) {
  const Handle<RigidBody> body = Get<RigidBody>();
  if (!body || body->isKinematic) return;
  PlaySfx();
  Shoot(hitPoint, force);
}

void InteractObject::Shoot(Vec3 hitPoint, Vec3 force) { Get<RigidBody>()->AddForceAt(force, hitPoint); }

void InteractCandle::Light(bool lit) {
  isCandleOn = lit;
  candleOnEff->SetActive(lit);
  candleOffEff->SetActive(!lit);
  count = 1 + Util::RandomInt() % 9;
}

void InteractCandle::Interact(Vec3 hitPoint, Vec3 force) {
  const Handle<Node> splash = Instantiate(fireSplashEff, this);
  splash->ResetLocalPose();
  splash->SetLocalScale(0.5f);
  splash->SetWorldPosition(hitPoint);
  splash->SetLayerWithChildren(GetNode()->Layer());
  splash->SetActive(true);
  SoundManager::Instance()->PlaySfx(isCandleOn ? candleTouchSound_TurnOff : candleTouchSound_TurnOn);
  if (count-- >= 1) return;
  SoundManager::Instance()->PlaySfx(isCandleOn ? candleOffSound : candleOnSound);
  Light(!isCandleOn);
}
