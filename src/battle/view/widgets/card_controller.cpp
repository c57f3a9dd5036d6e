#include "battle/view/widgets/card_controller.h"

#include "battle/view/widgets/card_viewer.h"
#include "platform/physics/physics.h"
#include "ui/framework/parts/small_controls.h"

namespace {

constexpr float kScanLength = 100;
constexpr int kMostHits = 50;

bool Blocks(const RayHit& hit) { return static_cast<bool>(hit.collider->Get<BlockArea>()); }

}  // namespace

void CardController::Init() { cardViewer = Get<CardViewer>(); }

void CardController::UpdateUpdate() {
  static List<RayHit> hits;  // shared, as scans never overlap
  const Handle<Node> card = GetNode();
  dropTargets.Clear();
  Physics::CastRayAll({card->WorldPosition() + Vec3{0, 0, 1}, {0, 0, -1}}, kScanLength, Layers::Bit(card->Layer()),
                      hits);
  while (hits.Count() > kMostHits) hits.RemoveAt(hits.Count() - 1);
  if (hits.Any(Blocks)) hits.Clear();

  bool settled = false;
  for (const RayHit& hit : hits) {
    if (!hit.collider || hit.collider->GetNode() == card) continue;
    const Handle<Node> target = hit.collider->GetNode();
    if (const Handle<IDrop> drop = target->Get<IDrop>()) dropTargets.Add(drop);
    settled = settled || TryHover(target);
  }
  hits.Clear();
  if (!settled) {
    EndHover();
  } else if (hoverTarget && hoverTarget->Get<IHover>()->IsCardPlace()) {
    card->SetWorldPosition(hoverTarget->WorldPosition());
  }
}

bool CardController::TryHover(const Handle<Node>& target) {
  const Handle<IHover> hover = target->Get<IHover>();
  if (!hover) return false;
  if (target == hoverTarget) return true;
  EndHover();
  if (!hover->Hover(true, *this)) return false;
  hoverTarget = target;
  return true;
}

void CardController::EndHover() {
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
