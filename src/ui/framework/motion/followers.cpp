/*
 * Copies colour, text, scale, depth or position from one object to another frame by frame. Widget
 * followers share one path: the first frame finds a missing follower on the own node, then Follow
 * writes whatever colour the subclass's Derive makes of the followed one. The position followers
 * and CameraFacing work in the late frame instead.
 */
#include "ui/framework/motion/followers.h"

#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"

// Solves the spring exactly for the step instead of adding up small moves. With smoothTime 0.1 the
// frequency is 20, so a gap of 1 at rest shrinks in 0.05 seconds to (1 + 1) * exp(-1), about 0.74.
// The caller has to keep `velocity` from step to step.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float seconds) {
  const float frequency = 2 / std::max(smoothTime, 1e-4f);
  const float decay = std::exp(-frequency * seconds);
  const Vec3 gap = current - target;
  const Vec3 drift = (velocity + gap * frequency) * seconds;
  const Vec3 nextGap = (gap + drift) * decay;
  // A negative product means that the gap has changed sides, so the step ends on the target with
  // no speed left.
  const bool passed = Dot(gap, nextGap) < 0;
  velocity = passed ? Vec3{} : (velocity - drift * frequency) * decay;
  return passed ? target : target + nextGap;
}

void WidgetFollower::OnFirstFrame() {
  if (follow && !follower) follower = Get<Widget>();
}

Color WidgetFollower::FollowerColor() const { return Derive(follow->color); }

void WidgetFollower::Follow() {
  if (!follow || !follower) return Destroy(this);
  follower->color = Derive(follow->color);
}

Color ColorFollower::Derive(Color followed) const {
  return followed * Color{colorRatio, colorRatio, colorRatio, colorRatio};
}

void ColorSmartFollower::OnCreate() {
  if (follow) followStartColor = follow->color;
  if (follower) followerStartColor = follower->color;
}

void ColorSmartFollower::OnFirstFrame() {
  // A follower that is already set had its start colour taken in OnCreate or SetFollowerColor, and
  // by now its colour may have changed.
  if (follower) return;
  WidgetFollower::OnFirstFrame();
  if (follower) followerStartColor = follower->color;
}

Color ColorSmartFollower::Derive(Color followed) const {
  // A channel that started at 0 has no proportion, and stays as it was.
  const auto change = [](float now, float start) { return start == 0 ? 1 : now / start; };
  // If red started at 0.8 and is now 0.4, a follower that started at 0.6 gets 0.3. Working from
  // the start colours keeps errors from adding up over the frames.
  return followerStartColor * Color{change(followed.r, followStartColor.r), change(followed.g, followStartColor.g),
                                    change(followed.b, followStartColor.b), change(followed.a, followStartColor.a)};
}

void ColorSmartFollower::SetFollowerColor(Color color) {
  if (!follower) follower = Get<Widget>();
  follower->color = followerStartColor = color;
  Follow();
}

void TextFollower::OnFirstFrame() {
  if (follow && !follower) follower = Get<Label>();
}

void TextFollower::OnFrame() {
  if (!follow || !follower) return Destroy(this);
  if (follower->GetText() != follow->GetText()) follower->SetText(follow->GetText());
}

void ScaleFollower::OnFirstFrame() {
  if (follow && !follower) follower = GetNode();
}

void ScaleFollower::OnFrame() {
  if (!follow || !follower) return Destroy(this);
  follower->SetLocalScale(follow->LocalScale());
}

void DepthFollower::OnFrame() { widget->depth = follow->depth; }

void PositionFollow::OnLateFrame() {
  if (!target) return;
  const Handle<Node>& node = GetNode();
  const Vec3 goal = target->WorldPosition() + offset;
  node->SetWorldPosition(damping == 0 ? goal
                                      : SmoothDamp(node->WorldPosition(), goal, currVel, damping, FrameClock::Delta()));
  if (DieAfterArrive && Distance(node->WorldPosition(), target->WorldPosition()) < 0.01f) Destroy(this);
  if (!target->IsActive()) SetActive(false);
}

void PositionFollowLocal::OnLateFrame() { GetNode()->SetLocalPosition(target->LocalPosition() * ratio); }

// With standard 100 and ratio 0.01, a coordinate of 150 gives an alpha of 0.5.
void AlphaByPos::FadeFor(float coordinate) {
  // Far away the alpha goes below 0, which draws as nothing.
  Get<Widget>()->SetAlpha(1 - std::abs((standard - coordinate) * ratio));
}

void CameraFacing::OnLateFrame() {
  if (!cam) return;
  const float pitch = cam->WorldRotation().ToEuler().x;
  // Nothing is turned while the pitch stays the same; the starting value of prevX lets the first
  // frame through.
  if (std::exchange(prevX, pitch) == pitch) return;
  const Vec3 own = GetNode()->WorldRotation().ToEuler();
  GetNode()->SetWorldRotation(Quat::FromEuler({pitch, own.y, own.z}));
}
