/*
 * Previews what a held card would do over a place and takes the preview back when the card moves
 * on. The start handlers first end the recorded hover through Unhover; those for swaps and
 * discards then start a hold routine if a swap chance can be used. The end handlers put the
 * preview away, dim the real card again and stop that routine. Unhover chooses the end handler
 * from hoverState and _pressState together, so both must still describe the old hover when it
 * runs.
 */
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/widget_support.h"

namespace {

constexpr float kCancelSeconds = 0.15f;
constexpr float kRiseSeconds = 0.1f;

// Field3 counted from Field1 gives 5 - 3 = 2, the place's index; Nothing gives -3, which matches
// no place.
int Offset(HoverState state, HoverState first) { return static_cast<int>(state) - static_cast<int>(first); }

bool Between(auto value, auto first, auto last) { return value >= first && value <= last; }

}  // namespace

void CardControllCenter::OnHandCardFieldHoverStart(const Handle<FieldCardPlace>& place, CardController& cc) {
  const int field = place->index;
  // Checked before Unhover, so passing over a bound slot leaves the present hover as it is.
  if (Live()->CheckBoundSlot(field)) return;
  Unhover();
  gameView->ToggleLeaderCardView(false);
  const int hand = cc.cardViewer->fieldIndex;
  // Slots count the hand behind the three fields, so hand card 1 goes in as slot 4. The held
  // card's slot comes first, the target's second.
  gameView->SwapPreview(hand + 3, field);
  SetHoverState(static_cast<HoverState>(static_cast<int>(HoverState::Field1) + field));
  if (CanUseSwapChance()) holdRoutine = StartRoutine(SuperSwapRoutine(field, hand));
}

void CardControllCenter::OnHandHoverStart(const Handle<HandCardPlace>& place, CardController& cc) {
  const int hand = place->index;
  if (Live()->CheckBoundSlot(hand + 3)) return;
  Unhover();
  SetHoverState(static_cast<HoverState>(static_cast<int>(HoverState::Hand1) + hand));
  gameView->ToggleLeaderCardView(false);
  const int field = cc.cardViewer->fieldIndex;
  gameView->SwapPreview(field, hand + 3);
  if (CanUseSwapChance()) holdRoutine = StartRoutine(SuperSwapRoutine(field, hand));
}

void CardControllCenter::OnHandCardFieldHoverEnd(int fieldIndex) {
  // An end for another place than the recorded one ends the recorded hover first. With Field2
  // recorded and 0 passed, Offset gives 1; Unhover calls back here with 1 if a hand card is held,
  // and that matches, so the recursion stops.
  if (Offset(hoverState, HoverState::Field1) != fieldIndex) Unhover();
  EndHoverPreview(true);
}

void CardControllCenter::OnHandHoverEnd(int handIndex) {
  if (Offset(hoverState, HoverState::Hand1) != handIndex) Unhover();
  SetHoverState(HoverState::Nothing);
  gameView->RollbackCombination();
  gameView->CancelPreview(kCancelSeconds);
  FadeSelected(0.5f);
  StopHoldRoutine();
}

void CardControllCenter::OnMythCardFieldHoverStart(const Handle<FieldCardPlace>& place) {
  Unhover();
  gameView->ToggleLeaderCardView(false);
  gameView->PreviewMythCardOnField(place->index);
}

void CardControllCenter::OnMythCardFieldHoverEnd() { EndHoverPreview(true); }

void CardControllCenter::OnMythCardHandHoverStart(const Handle<HandCardPlace>& place) {
  Unhover();
  gameView->ToggleLeaderCardView(false);
  gameView->PreviewMythCardOnHand(place->index);
}

void CardControllCenter::OnMythCardHandHoverEnd() { EndHoverPreview(false); }

void CardControllCenter::EndHoverPreview(bool rollback) {
  if (rollback) gameView->RollbackCombination();
  gameView->CancelPreview(kCancelSeconds);
  FadeSelected(0.5f);
  SetHoverState(HoverState::Nothing);
  StopHoldRoutine();
}

void CardControllCenter::UsedHoverStarted(int fieldIndex) {
  Unhover();
  SetHoverState(HoverState::Used);
  gameView->DiscardPreview(fieldIndex);
  gameView->ToggleLeaderCardView(false);
  if (CanUseSwapChance()) holdRoutine = StartRoutine(SuperDiscardRoutine(fieldIndex));
}

void CardControllCenter::UsedHoverEnded() {
  // Unhover calls this method for the Used state, so it is called from here for other states only;
  // otherwise the two would call each other without end.
  if (hoverState != HoverState::Used) Unhover();
  SetHoverState(HoverState::Nothing);
  gameView->CancelPreview(kCancelSeconds);
  gameView->UpdateCombination(CardViewer::StatAniType::None, CardViewer::kCurrentMultiplier, nullptr);
  FadeSelected(0.5f);
  gameView->ToggleLeaderCardView(true);
  StopHoldRoutine();
}

void CardControllCenter::AttackReady() {
  SetHoverState(HoverState::AttackArea);
  // The battle's combinations are not worked out again here. They stand as the last action settled them, and working
  // them out sorts the cards' skills, which the battle keeps: a replay, which sees no hover, would part from the battle
  // it replays. The combination shown stays that of the held card's preview.
  if (selectedRealCard) {
    if (selectedRealCard->leaderMark) selectedRealCard->leaderMark->SetActive(true);
    selectedRealCard->ChangeAlpha(1, 0.2f);
  }
  for (const Handle<FieldCardPlace> place : fields) {
    if (!place->cardddd || Live()->CheckBoundSlot(place->index)) continue;
    // Measured from the place and not from the card, so repeated calls do not add up: with tets at
    // 0.25, a place at height 1 sends its card to 1.25 every time.
    Tween::MoveWorld(place->cardddd, place->GetNode()->WorldPosition() + Vec3{0, tets, 0}, kRiseSeconds);
  }
  gameView->ToggleLeaderCardView(false);
  gameView->PlaySound("soundField");
  if (cursorCard) {
    cursorCard->ChangeAlpha(0, 0.2f);
    cursorCard->PauseAnimation();
  }
}

void CardControllCenter::AttackReadyCancel() {
  if (selectedRealCard) {
    if (selectedRealCard->leaderMark) selectedRealCard->leaderMark->SetActive(false);
    selectedRealCard->ChangeAlpha(0.5f, 0.2f);
  }
  for (const Handle<FieldCardPlace> place : fields) {
    if (place->cardddd) Tween::MoveWorld(place->cardddd, place->GetNode()->WorldPosition(), kCancelSeconds);
  }
  if (cursorCard) {
    cursorCard->ChangeAlpha(1, 0.2f);
    cursorCard->ResumeAnimation();
  }
}

void CardControllCenter::Unhover() {
  const HoverState state = hoverState;
  const PressState pressed = _pressState;
  if (state == HoverState::Used) {
    UsedHoverEnded();
  } else if (Between(state, HoverState::Field1, HoverState::Field3)) {
    // The held card decides which swap preview ends: a hand card over a field here, a field card
    // over the hand below. With any other press neither end handler is called.
    if (Between(pressed, PressState::Hand1Press, PressState::Hand5Press))
      OnHandCardFieldHoverEnd(Offset(state, HoverState::Field1));
  } else if (Between(state, HoverState::Hand1, HoverState::Hand5)) {
    if (Between(pressed, PressState::Field1Press, PressState::Field3Press))
      OnHandHoverEnd(Offset(state, HoverState::Hand1));
  } else if (state == HoverState::AttackArea) {
    AttackReadyCancel();
    SetHoverState(HoverState::Nothing);
  }
}
