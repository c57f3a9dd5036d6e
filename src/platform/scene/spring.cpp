#include "platform/scene/spring.h"

Handle<Spring> Spring::Move(const NodeLike& node, Vec3 local_target, float strength, std::function<void()> on_rest) {
  const Handle<Spring> spring = node->GetOrAdd<Spring>();
  spring->target = local_target;
  spring->strength = strength;
  spring->worldSpace = false;
  // A new move arrives by its own way; a tight arrival set for the last one would hold back its report.
  spring->threshold = 0;
  spring->on_rest_ = std::move(on_rest);
  spring->rest_distance_ = -1;
  spring->SetEnabled(true);
  return spring;
}

Handle<Spring> Spring::MoveWorld(const NodeLike& node, Vec3 world_target, float strength,
                                 std::function<void()> on_rest) {
  const Handle<Spring> spring = Move(node, world_target, strength, std::move(on_rest));
  spring->worldSpace = true;
  return spring;
}

void Spring::Cancel(const NodeLike& node) {
  for (const Handle<Spring>& spring : node->GetAll<Spring>()) {
    spring->on_rest_ = nullptr;
    spring->SetEnabled(false);
  }
}

// The exact solution, so it cannot overshoot at any strength or frame rate.
Vec3 Spring::Approach(Vec3 from, Vec3 to, float strength, float seconds) {
  return Lerp(to, from, std::exp(-std::max(strength, 0.0f) * seconds));
}

void Spring::OnDisable() {
  // A node that is merely hidden goes on with its move when it comes back.
  if (IsEnabled()) return;
  on_rest_ = nullptr;
  rest_distance_ = -1;
}

void Spring::OnFrame() {
  Node& node = *GetNode();
  const Vec3 from = worldSpace ? node.WorldPosition() : node.LocalPosition();
  if (rest_distance_ < 0) {
    // Far from the origin a float cannot come arbitrarily close.
    rest_distance_ = std::max({Distance(from, target) * 0.001f, target.Length() * 1e-5f, 1e-6f});
  }
  Vec3 next = Approach(from, target, strength, ignoreTimeScale ? FrameClock::UnscaledDelta() : FrameClock::Delta());
  const bool arrived =
      Distance(next, target) <= (threshold > 0 ? std::max(threshold, target.Length() * 1e-5f) : rest_distance_);
  if (arrived) next = target;
  if (worldSpace) {
    node.SetWorldPosition(next);
  } else {
    node.SetLocalPosition(next);
  }
  if (!arrived) return;
  const std::function<void()> on_rest = std::move(on_rest_);
  SetEnabled(false);
  if (on_rest) on_rest();
}
