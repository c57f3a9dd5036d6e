/*
 * Moves a body downwards at first and, after babyTime, points its velocity at the target on each
 * fixed step. Within goalDist it destroys its node, calls onFin and triggers the target's effect.
 */
#include "battle/view/widgets/homing_missile.h"

#include <numbers>

#include "platform/physics/physics.h"

void HomingMissile::OnFirstFrame() {
  if (missile) missile->velocity = {0, -initSpeed, 0};
}

void HomingMissile::OnFixedStep() {
  if (!missile) return;
  age += FrameClock::kFixedStep;
  if (age < babyTime || !target) return;
  Vec3 way = target->WorldPosition() - missile->GetNode()->WorldPosition();
  way.z = 0;
  const float distance = way.Length();
  if (distance < goalDist) {
    SetEnabled(false);  // a slow frame has further steps before it is gone
    Destroy(GetNode());
    if (onFin) onFin(msg);
    if (const auto hit = target->Get<HomingMissileTarget>()) hit->ShowEffect();
    return;
  }
  // With the defaults, braking starts below 0.5 units; at 0.225 the speed is half, 50.
  const bool slows = slowDownOnArrive && distance < 5 * goalDist;
  const Vec3 direction = distance > 1e-5f ? way / distance : Vec3{0, 0, 0};
  missile->velocity = direction * (slows ? speed * distance / (4.5f * goalDist) : speed);
  const float degrees = std::abs(std::atan2(direction.y, direction.x)) * 180 / std::numbers::pi_v<float>;
  missile->GetNode()->SetLocalEuler({0, 0, degrees});
}

void HomingMissileTarget::ShowEffect() {
  // Switching it off first restarts an effect that is still active.
  effect->SetActive(false);
  effect->SetActive(true);
}
