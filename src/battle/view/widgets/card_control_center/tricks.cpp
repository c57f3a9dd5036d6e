/*
 * Runs the board's hold and hover tricks, from the first press to the explosion that ends them. A
 * press claims _pressState, then a named delayed call or a routine counts the time while effects
 * and a looping sound play; letting go early cancels both. When the time is up, the trick goes out
 * as an action, TrickFinished clears the shared hover and press state, and AddTimeBonus follows.
 * The deck and the used pile also answer a short tap, which they tell from a hold by the stored
 * press time.
 */
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/widget_support.h"
#include "core/services/sound_manager.h"

namespace {

constexpr float kExplosionSeconds = 2;

void Hide(const Handle<Node>& node) {
  if (node) node->SetActive(false);
}

}  // namespace

void CardControllCenter::DeckPressed(bool pressed) {
  // With exceptFlipTop set, the deck still answers during a block; the used pile has no such
  // exception.
  if ((block && !exceptFlipTop) || !myTurn || Live()->Replaying) return;
  if (!pressed) {
    // Once FlipTop has run, the state is back at Nothing, so letting go after a finished hold does
    // nothing here.
    if (_pressState == PressState::DeckPress) ReleaseDeck();
    return;
  }
  // Stamped before the state check, so that DeckClicked has a fresh time even if another press
  // already holds the state.
  deckPressTime = static_cast<float>(FrameClock::RealNow());
  if (_pressState != PressState::Nothing) return;
  SetPressState(PressState::DeckPress);
  // The press stays claimed without a swap chance or with an empty deck; only the flip is left
  // out, and a tap can still list the cards.
  if (!CanUseSwapChance() || Live()->battleStatus->deck.Empty()) return;
  // ReleaseDeck cancels the call by this name if the finger lifts before kDeckHoldSeconds.
  After(kDeckHoldSeconds, &CardControllCenter::FlipTop).Named("FlipTop");
  if (deckEff) deckEff->SetActive(true);
  PlayLoop();
}

void CardControllCenter::ReleaseDeck() {
  SetPressState(PressState::Nothing);
  hoverState = HoverState::Nothing;
  Hide(deckEff);
  StopLoop();
  CancelCalls("FlipTop");
}

void CardControllCenter::DeckClicked() {
  // A longer press was a hold, and letting go of it must not open the list.
  if (FrameClock::RealNow() - deckPressTime <= kTapSeconds) gameView->ShowDeckList();
}

void CardControllCenter::FlipTop() {
  Send("FlipTop");
  StopLoop();
  Hide(deckEff);
  TrickFinished();
  AddTimeBonus();
}

void CardControllCenter::DiscardAreaPressed(bool pressed) {
  if (block || !myTurn || Live()->Replaying) return;
  if (!pressed) {
    if (_pressState == PressState::UsedPress) ReleaseTrickButton();
    return;
  }
  discardAreaPressTime = static_cast<float>(FrameClock::RealNow());
  if (_pressState != PressState::Nothing) return;
  SetPressState(PressState::UsedPress);
  if (CanUseSwapChance() && !holdRoutine.IsRunning()) holdRoutine = StartRoutine(ThreeDiscardRoutine());
}

void CardControllCenter::ReleaseTrickButton() {
  SetPressState(PressState::Nothing);
  hoverState = HoverState::Nothing;
  StopHoldRoutine();
}

void CardControllCenter::DiscardAreaClicked() {
  if (FrameClock::RealNow() - discardAreaPressTime <= kTapSeconds) gameView->ShowUsedCardList();
}

void CardControllCenter::ShowPreEffect(const Handle<FieldCardPlace>& place) {
  // The effect is hung on the card itself, so that it moves with the card until TrickFinished
  // takes it back.
  if (!place->superDiscardPreEff || !place->realCard) return;
  place->superDiscardPreEff->SetParent(place->realCard);
  ClientUtil::InitTransform(place->superDiscardPreEff);
  place->superDiscardPreEff->SetActive(true);
}

// Wakes every frame instead of sleeping through the hold, so that a block set halfway ends it on
// the next frame with the effects off and nothing sent.
Routine CardControllCenter::ThreeDiscardRoutine() {
  for (const Handle<FieldCardPlace> place : fields) ShowPreEffect(place);
  if (tombEff) tombEff->SetActive(true);
  // OnThreeDiscardTrick switches this on and leaves it on, so a new hold has to put out the last
  // one.
  Hide(tombExplode);
  PlayLoop();
  const double start = FrameClock::Now();
  while (true) {
    co_await NextFrame();
    if (block) {
      OffTrickEffects();
      co_return;
    }
    if (FrameClock::Now() - start >= kTrickButtonSeconds) {
      Send("ThreeDiscardTrick");
      TrickFinished();
      StopLoop();
      AddTimeBonus();
      co_return;
    }
  }
}

Routine CardControllCenter::SuperDiscardRoutine(int fieldIndex) {
  // A card that only passes by shows nothing. The action needs kHoverTrickDelay and then
  // kHoverTrickSeconds, counted one after the other.
  co_await Seconds(kHoverTrickDelay);
  const Handle<FieldCardPlace> place = fields[fieldIndex];
  ShowPreEffect(place);
  PlayLoop();
  co_await Seconds(kHoverTrickSeconds);
  if (place->realCard) place->realCard->ChangeAlpha(1, 0.1f);
  StopLoop();
  for (const Handle<FieldCardPlace> each : fields) Hide(each->superDiscardPreEff);
  const Ref<::UserAction> act = New<::UserAction>("SuperDiscard", fieldIndex);
  if (place->cursorCard) place->cursorCard->SetActive(false);
  UserAction(act);
  TrickFinished();
  AddTimeBonus();
}

Routine CardControllCenter::SuperSwapRoutine(int fieldIndex, int handIndex) {
  co_await Seconds(kHoverTrickDelay);
  Handle<Node> handEffect = hands[handIndex]->effect, fieldEffect = fields[fieldIndex]->effect;
  if (handEffect) handEffect->SetActive(true);
  if (fieldEffect) fieldEffect->SetActive(true);
  PlayLoop();
  co_await Seconds(kHoverTrickSeconds);
  Send("SuperSwap", handIndex, fieldIndex);  // (hand, field): the log keeps this order
  // Also puts out both effects and the loop, through OffTrickEffects, so this routine has no
  // StopLoop of its own.
  TrickFinished();
  AddTimeBonus();
}

void CardControllCenter::TrickFinished() {
  SetHoverState(HoverState::Nothing);
  SetPressState(PressState::Nothing);
  OffTrickEffects();
  FadeSelected(1);
  for (const Handle<FieldCardPlace> place : fields) {
    Hide(place->cursorCard ? place->cursorCard->GetNode() : Handle<Node>());
    if (place->superDiscardPreEff) {
      // ShowPreEffect hung the effect on the card. Left there, it would go wherever that card goes
      // and be missing from this place for the next trick.
      place->superDiscardPreEff->SetParent(place);
      ClientUtil::InitTransform(place->superDiscardPreEff);
    }
  }
  for (const Handle<HandCardPlace> place : hands) {
    if (place->cursorCard) place->cursorCard->SetActive(false);
  }
  gameView->CancelPreview(0.15f);
}

void CardControllCenter::StopHoldRoutine() {
  // A stopped routine can't clean up after itself, so its effects are put out here.
  holdRoutine.Stop();
  holdRoutine = {};
  OffTrickEffects();
}

// Covers the effects of the field, the hand and the used pile, whichever trick was under way.
// deckEff isn't among them: ReleaseDeck and FlipTop hide it themselves.
void CardControllCenter::OffTrickEffects() {
  for (const Handle<FieldCardPlace> place : fields) {
    Hide(place->effect);
    Hide(place->superDiscardPreEff);
  }
  for (const Handle<HandCardPlace> place : hands) Hide(place->effect);
  Hide(tombEff);
  StopLoop();
}

void CardControllCenter::ShowExplosion(const NodeLike& at) {
  if (!trickExplodeEff) return;
  const Handle<Node> explosion = ShowCopy(trickExplodeEff, at);
  DestroyAfter(explosion, kExplosionSeconds);
}

void CardControllCenter::OnFlipTop() {
  if (trickExplodeEff && deckEff) {
    // Hung on the parent of deckEff, because FlipTop hides deckEff itself and a child of it would
    // stay hidden too. The next line then moves the copy to the spot of deckEff.
    const Handle<Node> explosion = ShowCopy(trickExplodeEff, deckEff->Parent());
    explosion->SetWorldPosition(deckEff->WorldPosition());
    DestroyAfter(explosion, kExplosionSeconds);
  }
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(superSwapEnd);
}

void CardControllCenter::OnSuperDiscard(int fieldIndex) {
  ShowExplosion(fields[fieldIndex]);
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(superSwapEnd);
}

void CardControllCenter::OnThreeDiscardTrick() {
  Hide(tombEff);
  for (const Handle<FieldCardPlace> place : fields) {
    Hide(place->superDiscardPreEff);
    if (place->cursorCard) place->cursorCard->SetActive(false);
    ShowExplosion(place);
    // Ends a press that may still be held on the place while its card goes. A bound place, or one
    // without a card, ignores the call.
    place->OnPress(false);
  }
  if (tombExplode) tombExplode->SetActive(true);
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(superSwapEnd);
}
