/*
 * Applies small effects to nodes, rigid bodies and a camera: callers set a state, and the frame
 * callbacks apply it or wear it down. The shake works from a saved pose, while the bobbing adds
 * only its change since the last step. The grayscale fade writes a ratio that the late frame hands
 * to the camera.
 */
#include "ui/framework/motion/motion_effects.h"

#include <numbers>

#include "core/math_util.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace {

float RandomSigned() { return static_cast<float>(Util::RandomUnit() * 2 - 1); }

Vec3 RandomInUnitSphere() {
  while (true) {
    const Vec3 point{RandomSigned(), RandomSigned(), RandomSigned()};
    if (point.Length() <= 1) return point;
  }
}

}  // namespace

void Sinus::OnFirstFrame() {
  SinX = 0;
  a = StartAngle;
}

void Sinus::OnFixedStep() {
  a = std::fmod(a + FrameClock::Delta() * (SinusSpeed + SinusSpeedoffset), 360.0f);
  const float before = std::exchange(SinX, Sinusdistance * std::sin(a * std::numbers::pi_v<float> / 180));
  // Moving by the change in the sine, not to an absolute place, keeps movement that comes from
  // elsewhere.
  GetNode()->SetWorldPosition(GetNode()->WorldPosition() + GetNode()->Up() * (SinX - before));
}

void Shaker::OnFirstFrame() {
  Shaking = false;
  UpdateOriginalData();
}

void Shaker::UpdateOriginalData() {
  OriginalPos = GetNode()->LocalPosition();
  OriginalRot = GetNode()->LocalRotation();
}

void Shaker::DoShake(float intensity, float decay) {
  ShakeIntensity = intensity;
  ShakeDecay = decay;
  Shaking = true;
}

void Shaker::StopShake() {
  ShakeIntensity = ShakeDecay = 0;
  Shaking = false;
}

// Each jolt starts from the saved pose, so they don't add up. DoShake(1, 0.25) jolts at 1, 0.75,
// 0.5 and 0.25, and the fifth frame restores the pose.
void Shaker::OnFrame() {
  if (ShakeIntensity > 0) {
    const auto jolt = [this](float part) { return part + RandomSigned() * ShakeIntensity * 0.2f; };
    GetNode()->SetLocalPosition(OriginalPos + RandomInUnitSphere() * ShakeIntensity);
    GetNode()->SetLocalRotation(
        Quat{jolt(OriginalRot.x), jolt(OriginalRot.y), jolt(OriginalRot.z), jolt(OriginalRot.w)}.Normalized());
    ShakeIntensity -= ShakeDecay;
  } else if (std::exchange(Shaking, false)) {
    GetNode()->SetLocalRotation(OriginalRot);
    GetNode()->SetLocalPosition(OriginalPos);
  }
}

// With the defaults, one IncreaseScale at 1 gives about 1.067, and the fifth frame is back at 1.
void ScaleEffect::OnFrame() {
  if (std::abs(targetScale - 1) < 0.001f) return;
  targetScale = Clamp(targetScale - scaleDecrease, originScale, maxScale);
  GetNode()->SetLocalScale(targetScale);
}

void GravityPull::Activate(bool on) {
  active = on;
  for (Handle<RigidBody> body : objects) {
    if (body) body->gravityScale = on ? 0 : 1;
  }
}

void GravityPull::objvelocityinitialize() {
  for (Handle<RigidBody> body : objects) {
    if (body) body->velocity = {};
  }
}

void GravityPull::OnFixedStep() {
  if (!active) return;
  for (Handle<RigidBody> body : objects) {
    if (!body || !body->IsActive()) continue;
    const Vec3 way = GetNode()->WorldPosition() - body->GetNode()->WorldPosition();
    const float squared = Dot(way, way);
    // Arrival is at about 0.55 units, which also keeps the divisions below away from zero.
    if (squared < 0.3f) {
      body->SetActive(false);
    } else {
      // The pull falls with the cube of the distance: at 2 units, 10 gives 10 / 8 = 1.25.
      body->AddForce(way / squared * Gravitypull / squared);
    }
  }
}

void Grayscale::Show(float strength) {
  if (const auto camera = Get<Camera>()) camera->grayscale = strength;
}

void Grayscale::Go() {
  lerpRatio = 1;
  SetEnabled(true);
}

void Grayscale::StartFade(float from, float to, float duration) {
  // Two fades at once would both write lerpRatio.
  fade_.Stop();
  fade_ = StartRoutine(Fade(from, to, duration));
}

Routine Grayscale::Fade(float from, float to, float duration) {
  constexpr float kStep = 0.015f;
  lerpRatio = from;
  if (to >= 1) SetEnabled(true);
  for (float time = 0; duration > 0 && time <= duration; time += kStep) {
    lerpRatio = Lerp(from, to, time / duration);
    co_await Seconds(kStep);
  }
  // The last step can fall short, as at 0.09 of 0.1 seconds, and a zero duration skips the loop.
  lerpRatio = to;
  if (to <= 0) SetEnabled(false);
}
