/*
 * Handles a candidate card that is dragged onto a selection area and let go. While an area is
 * enabled, it switches off the colliders listed as lying under it; it reports hovers to its
 * selector and hands over the candidate's index and its own on a drop. LetGoOfCandidate ends the
 * hold, with or without a drop, and resets the copy, the real card and the slot.
 */
#include "battle/view/widgets/card_selector.h"

#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kHoverScale = 1.1f;
constexpr float kScaleSeconds = 0.01f;
constexpr float kFadeSeconds = 0.2f;

bool HoldsCandidate(const CardController& cc) { return typeid(cc) == typeid(SelectableCardController); }

}  // namespace

Handle<CandidateCardPlace> HeldCandidateSlot(const List<Handle<CandidateCardPlace>>& slots,
                                             const Handle<CardViewer>& cursorCard) {
  return slots.Find([&](const Handle<CandidateCardPlace>& slot) { return slot && slot->cursorCard == cursorCard; });
}

void LetGoOfCandidate(Handle<CardViewer>& cursorCard, Handle<CardViewer>& selectedRealCard,
                      const Handle<InBattleLeaderCardViewer>& skillViewer, const Handle<CandidateCardPlace>& slot,
                      bool drop) {
  const Handle<Node> copy = cursorCard->GetNode();  // the drop's answer may hold and let go of it again
  if (const auto controller = cursorCard->Get<CardController>(); controller && drop) controller->DragEnd();
  if (selectedRealCard) selectedRealCard->ChangeAlpha(1, kFadeSeconds, true);
  // Both handles belong to the caller and come by reference, so clearing them ends the hold there
  // too.
  selectedRealCard = {};
  skillViewer->SetActive(false);
  // Back to its parent's position before it is hidden, so that it doesn't reappear where it was
  // let go.
  copy->SetWorldPosition(copy->Parent()->WorldPosition());
  copy->SetActive(false);
  if (slot) slot->selected = false;
  cursorCard = {};
}

void ArenaCardSelectArea::OnEnable() {
  ola.Clear();
  for (const Handle<BoxCollider>& under : overlapedArea) {
    if (!under) continue;
    // The old state is kept, so that a collider which was already off stays off after OnDisable.
    ola.Set(under, under->IsEnabled());
    under->SetEnabled(false);
  }
}

void ArenaCardSelectArea::OnDisable() {
  for (const auto& [under, on] : ola) {
    if (under) under->SetEnabled(on);
  }
}

bool ArenaCardSelectArea::Drop(CardController& cc) {
  if (!HoldsCandidate(cc)) return false;
  // Cleared so that the next Hover(true) isn't taken for a repeat.
  hovering = false;
  acs->OnSelect(cc.cardViewer->fieldIndex, index);
  return true;
}

bool ArenaCardSelectArea::Hover(bool bOn, CardController& cc) {
  if (!HoldsCandidate(cc)) return false;
  // A repeat is accepted without starting the scaling or calling the selector again.
  if (bOn && hovering) return true;
  hovering = bOn;
  Tween::Scale(acs->cursorCard_(), bOn ? kHoverScale : 1, kScaleSeconds);
  acs->ToggleLeaderCardView(!bOn);
  acs->OnHover(cc.cardViewer->fieldIndex, index, bOn);
  return true;
}
