/*
 * Moves a node along a path laid out at launch and spawns effects on the way and on arrival.
 * MoveStart fills `points` and chooses the path method through `movement`; Fly then feeds GetTime
 * into that method each frame until progress reaches 1. Both must be set before Fly starts, since
 * each path method reads its points by position.
 */
#include "battle/view/widgets/move_effect.h"

#include "battle/view/widgets/battle_board.h"
#include "battle/view/widgets/widget_support.h"

namespace {

constexpr const char* kPrefix = "ParticleEffect/";
constexpr const char* kFlight = "Fly";

bool Names(const std::string& name) { return !name.empty() && name != "None"; }

}  // namespace

// The target must be set, and its position is read once, so the flight does not follow a target
// that moves later.
void MoveEffect::MoveStart() {
  passedTime = 0;
  points.Clear();
  const float tx = target->WorldPosition().x;
  const float sy = GetNode()->WorldPosition().y;
  const float r1 = RandomBetween(-0.4f, 0.4f);
  const float r2 = RandomBetween(-0.6f, 0.6f);
  points.Add(GetNode()->WorldPosition());
  switch (effectMoveType) {
    case MoveType::CubicBezierCurve:
      movement = &MoveEffect::CubicBezierCurve;
      // The first bend lies at the target's x and the start's height, so the node sets off level
      // and turns towards the target later.
      points.Add({tx, sy, 0});
      points.Add({tx + r1, sy + r2, 0});
      break;
    case MoveType::QuadraticBezierCurve:
      movement = &MoveEffect::QuadraticBezierCurve;
      points.Add({tx + r1, sy + r2, 0});
      break;
    case MoveType::Linear: movement = &MoveEffect::Linear; break;
  }
  points.Add(target->WorldPosition());
  RestartRoutine(Fly(), kFlight);
}

float MoveEffect::GetTime() const {
  // Distance plays no part here: a moveSpeed of 4 reaches 1 after 0.25 seconds on a short or a
  // long path.
  if (fixedSpeed && moveSpeed > 0) return moveSpeed * passedTime;
  const float ratio = passedTime / effectMoveDuration;
  return effectMoveTimeCurve.IsEmpty() ? ratio : effectMoveTimeCurve.Evaluate(ratio);
}

void MoveEffect::Linear(float t) {
  const float u = std::clamp(t, 0.f, 1.f);
  GetNode()->SetWorldPosition(points[0] + (points[points.Count() - 1] - points[0]) * u);
}

void MoveEffect::QuadraticBezierCurve(float t) {
  const float s = 1 - t;
  GetNode()->SetWorldPosition(points[0] * (s * s) + points[1] * (2 * t * s) + points[2] * (t * t));
}

void MoveEffect::CubicBezierCurve(float t) {
  const float s = 1 - t;
  GetNode()->SetWorldPosition(points[0] * (s * s * s) + points[1] * (3 * t * s * s) + points[2] * (3 * t * t * s) +
                              points[3] * (t * t * t));
}

void MoveEffect::Spawn(const std::string& path, float scale) {
  if (gv) gv->AddEffect(path, particlePivot ? particlePivot : GetNode(), scale);
}

Routine MoveEffect::Fly() {
  bool added = false;
  while (GetTime() < 1) {
    (this->*movement)(GetTime());
    if (passedTime >= addEffectStartDelay && !added && Names(addEffectName)) {
      Spawn(kPrefix + addEffectName, 1);
      added = true;
    }
    co_await NextFrame();
    passedTime += FrameClock::Delta();
  }
  (this->*movement)(1);
  // The node has just been put exactly on the last point; this frame lets it be seen there before
  // the listeners run.
  co_await NextFrame();
  onEnd();
  if (onFinish) onFinish();
  if (Names(endEffectName)) {
    Spawn(endEffectName.starts_with(kPrefix) ? endEffectName : kPrefix + endEffectName, endEffScale);
  }
  if (destroyDelay > 0) co_await Seconds(destroyDelay);
  if (!customDestroy) Destroy(GetNode());
}
