/*
 * Turns, animates, sorts and drops a card. A flip is a rotation plus a delayed call that swaps the
 * visible side once the card has passed its edge; `showFrontSide` already names the coming side
 * while it runs. Clip names pass through GetValidAnimName, which finds a substitute for those that
 * the figure lacks. A card may have no figure, so `charAni` is tested before each use.
 */
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "ui/framework/motion/followers.h"

namespace {

constexpr int kOrdersPerCard = 100;
constexpr float kEdgeOn = 0.51f;  // of a flip

Vec3 RandomPointInSphere() {
  while (true) {
    const Vec3 point{RandomBetween(-1, 1), RandomBetween(-1, 1), RandomBetween(-1, 1)};
    // Points of the cube outside the unit sphere are drawn again; about half pass, so the loop
    // ends quickly.
    if (point.Length() <= 1) return point;
  }
}

std::string NearestClip(const std::string& name) {
  static const Map<std::string, std::string> kStandIns = {
      {"run", "walk"}, {"skill", "attack"}, {"skill_stand", "pick"}, {"charge_start", "charge"}};
  if (name != "cardATK_mon" && name.starts_with("cardATK_")) return "cardATK_mon";
  return kStandIns.GetOr(name, "stand");
}

}  // namespace

void CardViewer::Turn(bool toFront, float tilt, float duration, float delay) {
  rotateTween.Cancel();
  rotateTween = Tween::Rotate(this, {0, toFront ? 0.f : 180.f, tilt}, duration).Delay(delay);
  showFrontSide = toFront;
  // An earlier flip's call reads `showFrontSide` when it fires, so left running it would show the
  // new side too soon. With a duration of 0.3 and a delay of 0.1 the swap comes at 0.253 seconds.
  flipped_.Cancel();
  flipped_ = After(delay + duration * kEdgeOn, &CardViewer::OnFlipped);
}

void CardViewer::FrontFlip(bool forceShowAnimViewer, float duration, float delay) {
  // Has to be tested before Turn, which sets `showFrontSide`.
  if (charAni && (forceShowAnimViewer || !showFrontSide)) {
    charAni->PlayIdle("stand");
    charAni->PauseAnimation();
  }
  Turn(true, 0, duration, delay);
}

void CardViewer::BackFlip(float range, bool forceShowAnimViewer, float duration, float delay) {
  ShowIfBound(backSide, true);
  if (forceShowAnimViewer) {
    PlayAnimation("stand");
    PauseAnimation();
  }
  Turn(false, RandomBetween(-range, range), duration, delay);
}

void CardViewer::ShowSide(bool front) {
  frontSide->SetActive(front);
  ShowIfBound(backSide, !front);
}

void CardViewer::ImmidateFlip(bool toFront) {
  ShowSide(toFront);
  const Vec3 angles = GetNode()->LocalEuler();
  GetNode()->SetLocalEuler({angles.x, toFront ? 0.f : 180.f, angles.z});
}

void CardViewer::Die() {
  frontSide->SetActive(true);
  ShowIfBound(backSide, true);
  PauseAnimation();
  for (const Handle<Component> part : GetAll<Component>()) {
    if (dynamic_cast<CardGrip*>(part.Get())) Destroy(part);
  }
  SetCardInputable(false);
  // Following and springs would pull against the physics that take over below. The card needs a
  // RigidBody and a BoxCollider, as both are used without a test.
  if (const auto follow = Get<PositionFollow>()) follow->SetEnabled(false);
  Spring::Cancel(this);

  GetNode()->SetLayer(Layers::Find("DieCardLayer"));
  const Handle<RigidBody> body = Get<RigidBody>();
  body->SetEnabled(true);
  body->isKinematic = false;
  body->gravityScale = 1;
  // The shift keeps z between -3.5 and -1.5, so the length is never 0 and can be divided by. Each
  // impulse ends up 3.5 long: (0, 0, -2.5) becomes (0, 0, -3.5).
  const Vec3 towardsViewer = RandomPointInSphere() - Vec3{0, 0, 2.5f};
  body->AddImpulse(towardsViewer * (3.5f / towardsViewer.Length()));
  body->AddTorque(RandomPointInSphere() * 200);
  StartCollide();
}

void CardViewer::StartCollide() {
  const Handle<BoxCollider> collider = Get<BoxCollider>();
  collider->SetEnabled(true);
  collider->isTrigger = false;
}

std::string CardViewer::GetValidAnimName(std::string animName) const {
  if (!charAni) return {};
  while (animName != "stand" && !charAni->HasAnim(animName)) animName = NearestClip(animName);
  // A missing run leads to walk and then to stand, a missing cardATK_ clip to cardATK_mon and then
  // to stand. The search ends there, so stand is returned even if the figure lacks it.
  return animName;
}

void CardViewer::PlayAnimation(const std::string& state, bool forcePlayFromStart) {
  if (charAni) charAni->PlayAnimation(GetValidAnimName(state), forcePlayFromStart);
}

void CardViewer::PlayAnimationThen(const std::string& state, const std::string& loop) {
  if (charAni) charAni->PlayAnimationThen(GetValidAnimName(state), GetValidAnimName(loop));
}

void CardViewer::PauseAnimation() {
  if (charAni) charAni->PauseAnimation();
}

void CardViewer::ResumeAnimation() {
  if (charAni) charAni->ResumeAnimation();
}

void CardViewer::ChangeAlpha(float alpha_, float time, bool withCharAni) {
  const float before = std::exchange(alpha, alpha_);
  if (time <= 0) time = 0.01f;
  Tween::Alpha(face, alpha, time);
  if (backSideSprite) Tween::Alpha(backSideSprite, alpha, time);
  if (withCharAni && charAni) charAni->TweenAlpha(before, alpha, time);
}

void CardViewer::SetPanelDepth(int depth) {
  mPanelDepth = depth;
  if (frontSidePanel) frontSidePanel->depth = depth;
}

void CardViewer::SetSortingLayer(const std::string& sortingLayerName, int baseSortingOrder) {
  // Order 3 puts the front at 300, the figure at 301 and the back at 400.
  const int order = baseSortingOrder * kOrdersPerCard;
  if (charAni) charAni->SetSort(order + 1, sortingLayerName);
  if (frontSidePanel) frontSidePanel->sortingOrder = order;
  if (backSideSprite) backSideSprite->sortingOrder = order + kOrdersPerCard;
}

void CardViewer::SetSortingOrder(int sortingOrder) {
  SetPanelDepth(sortingOrder);
  SetSortingLayer({}, sortingOrder);
}

void CardViewer::ForceDepthForTime(int depth, float sec) {
  const Handle<Panel> sheet = Add<Panel>();
  sheet->depth = depth;
  // Switching off and on runs OnEnable again, which also hides the leader mark and the combination
  // marks. With `sec` at 0 the added panel is not removed here.
  SetActive(false);
  SetActive(true);
  if (sec > 0) DestroyAfter(sheet, sec);
}

void CardViewer::SetCardInputable(bool enable) {
  if (const auto button = Get<Button>()) button->SetEnabled(enable);
}
