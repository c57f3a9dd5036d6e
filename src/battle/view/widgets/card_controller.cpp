/*
 * Lets the dragged copy of a card find what lies under it, and lets the targets answer. Each scan
 * casts a ray through the card, collects the drop targets in the order they are hit and keeps at
 * most one hover target, which hears when the card comes and when it goes. DragEnd then offers the
 * card to the targets of the latest scan. The attack and discard areas accept only field cards,
 * and pass hovers and drops on to the control centre.
 */
#include "battle/view/widgets/card_controller.h"

#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_selector.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/parts/small_controls.h"

namespace {

constexpr float kScanLength = 100;
constexpr int kMostHits = 50;

constexpr float kFollowSide = 0.25f;  // world units
constexpr float kFollowDown = 0.075f;
constexpr float kCandidateStrength = 10;
constexpr float kCandidateThreshold = 0.000031f;

bool Blocks(const RayHit& hit) { return static_cast<bool>(hit.collider->Get<BlockArea>()); }

// The areas know only cards lifted from the field, and tell the kinds apart exactly.
bool FromField(const CardController& cc) { return typeid(cc) == typeid(FieldCardController); }

void SetColliderEnabled(const Component& owner, bool enabled) {
  if (const Handle<BoxCollider> collider = owner.Get<BoxCollider>()) collider->SetEnabled(enabled);
}

}  // namespace

void CardController::Init() { cardViewer = Get<CardViewer>(); }

void CardController::UpdateUpdate() {
  static List<RayHit> hits;  // shared, as scans never overlap
  const Handle<Node> card = GetNode();
  // Takes back the last snap before scanning. With the finger at x = 1.0 and a place at 1.2,
  // sitting_ became 0.2 and the card stood at 1.2. If the finger moves on by 0.3, the card is at
  // 1.5 and free is 1.3, just where it would be without the snap. Otherwise the card would drift
  // away from the finger.
  const Vec3 free = card->WorldPosition() - std::exchange(sitting_, {});
  card->SetWorldPosition(free);
  dropTargets.Clear();
  // Starts one unit in front of the card on the z axis, so that targets slightly nearer than the
  // card are hit as well.
  Physics::CastRayAll({free + Vec3{0, 0, 1}, {0, 0, -1}}, kScanLength, Layers::Bit(card->Layer()), hits);
  while (hits.Count() > kMostHits) hits.RemoveAt(hits.Count() - 1);
  // One blocking area anywhere on the ray hides all targets, even those in front of it. With no
  // hits left, the current hover ends below.
  if (hits.Any(Blocks)) hits.Clear();

  bool settled = false;
  for (const RayHit& hit : hits) {
    if (!hit.collider || hit.collider->GetNode() == card) continue;
    const Handle<Node> target = hit.collider->GetNode();
    if (const Handle<IDrop> drop = target->Get<IDrop>()) dropTargets.Add(drop);
    // The drop targets come from all hits, but hovering goes to the first that accepts: once
    // settled is true, TryHover isn't called again.
    settled = settled || TryHover(target);
  }
  hits.Clear();
  if (!settled) {
    EndHover();
  } else if (hoverTarget && hoverTarget->Get<IHover>()->IsCardPlace()) {
    // Only card places pull the card to their centre; over an area it stays under the finger.
    sitting_ = hoverTarget->WorldPosition() - free;
    card->SetWorldPosition(hoverTarget->WorldPosition());
  }
}

bool CardController::TryHover(const Handle<Node>& target) {
  const Handle<IHover> hover = target->Get<IHover>();
  if (!hover) return false;
  // The same target as in the last scan counts as settled without hearing Hover(true) again.
  if (target == hoverTarget) return true;
  // The old target is told to let go before the new one is asked, so two never hover at once. If
  // the new one refuses, hoverTarget stays empty.
  EndHover();
  if (!hover->Hover(true, *this)) return false;
  hoverTarget = target;
  return true;
}

void CardController::EndHover() {
  // Emptied before the call, so that an answer which ends the hover again finds nothing to leave.
  const Handle<Node> left = std::exchange(hoverTarget, {});
  if (!left) return;
  if (const Handle<IHover> hover = left->Get<IHover>()) hover->Hover(false, *this);
}

void CardController::DragEnd() {
  // Taken out first: a target may end the drag again from inside its answer.
  for (const Handle<IDrop>& target : std::exchange(dropTargets, {})) {
    if (target && target->Drop(*this)) return;
  }
}

void SelectableCardController::Init() {
  CardController::Init();
  Get<BoxCollider>()->SetEnabled(true);
}

void FieldCardController::Init() {
  CardController::Init();
  SetColliderEnabled(*this, false);
}

void FieldCardController::FollowSiblingCard(const Handle<Node>& sibling, bool fromRight) {
  // The spring and the follower both move the card, so with both enabled they would pull against
  // each other.
  if (const Handle<Spring> spring = Get<Spring>()) spring->SetEnabled(false);
  Handle<PositionFollow> follow = Get<PositionFollow>();
  if (!follow) follow = Add<PositionFollow>();
  follow->target = sibling;
  // For a sibling at x = 2, fromRight puts this card at 1.75 and otherwise at 2.25, with y lower
  // by 0.075 in both cases.
  follow->offset = {fromRight ? -kFollowSide : kFollowSide, -kFollowDown, 0};
  follow->SetEnabled(true);
}

void HandCardController::Init() {
  CardController::Init();
  SetColliderEnabled(*this, false);
}

void CardControlArea::Init(const Handle<CardControllCenter>& center) {
  ccc = center;
  if (!center->isLocalPlayer) SetColliderEnabled(*this, false);
}

bool AttackArea::Hover(bool bOn, CardController& cc) {
  if (!FromField(cc)) return false;
  if (bOn) {
    ccc->AttackReady();
  } else {
    ccc->AttackReadyCancel();
  }
  // The leader card view gives way while the card hovers and comes back when it leaves.
  ccc->gameView->ToggleLeaderCardView(!bOn);
  return true;
}

bool AttackArea::Drop(CardController& cc) {
  if (!FromField(cc)) return false;
  // The cast is valid because FromField has compared the exact type.
  ccc->UserAction(New<UserAction>("Attack", static_cast<FieldCardController&>(cc).index));
  return true;
}

bool DiscardArea::Hover(bool bOn, CardController& cc) {
  if (!FromField(cc)) return false;
  if (bOn) {
    ccc->UsedHoverStarted(cc.cardViewer->fieldIndex);
  } else {
    ccc->UsedHoverEnded();
  }
  return true;
}

bool DiscardArea::Drop(CardController& cc) {
  if (!FromField(cc) || !dropable) return false;
  const Ref<BattleUser> user = Clone(ccc->gameView->Master()->battleStatus->User);
  if (const Handle<UserInfoViewer> userInfo = ccc->gameView->GetUserInfo()) {
    userInfo->UpdateUserMagicIcon(user->userBuffList);
    userInfo->UpdateInfo(user);
  }
  ccc->UserAction(New<UserAction>("Discard", cc.cardViewer->fieldIndex));
  return true;
}

void CandidateCardPlace::SetCard(const Handle<Node>& card) {
  if (!card) return;
  const Handle<CardViewer> view = card->Get<CardViewer>();
  view->Init();
  cursorCard->SetCib(view->cib());
  cursorCard->Init();
  cardddd = card;
  card->SetParent(GetNode());
  if (const Handle<PositionTweener> tween = Get<PositionTweener>()) tween->SetEnabled(false);
  // The card is now a child of the slot, so the zero target is the slot's own centre.
  Spring::Move(card, {0, 0, 0}, kCandidateStrength)->threshold = kCandidateThreshold;
}

void CandidateCardPlace::OnPress(bool pressed) {
  if (cardddd) center->CandidatePressed(index, pressed);
}

bool CandidateCardPlace::Drop(CardController& cc) {
  hoverStartTime = 0;
  // Refusing makes DragEnd go on to the next target under the card, such as a selection area.
  return false;
}
