/*
 * Fills a slot with a candidate and passes its presses on to the selector by index; the copy gets
 * the card's data before the candidate springs into place.
 */
#include "battle/view/widgets/candidate_card_place.h"

#include "battle/view/widgets/card_selector.h"
#include "battle/view/widgets/card_viewer.h"
#include "platform/scene/spring.h"

void CandidateCardPlace::SetCard(const Handle<Node>& card) {
  // A null card leaves the earlier candidate where it lies.
  if (!card) return;
  const Handle<CardViewer> view = card->Get<CardViewer>();
  view->Init();
  cursorCard->SetCib(view->cib());
  cursorCard->Init();
  cardddd = card;
  card->SetParent(this);  // from where it is, at the slot's size
  card->SetLocalScale({1, 1, 1});
  Tween::CancelMoves(this);
  Spring::Move(card, {0, 0, 0}, 10);
}

void CandidateCardPlace::OnPress(bool pressed) {
  if (cardddd && IsEnabled()) center->CandidatePressed(index, pressed);
}

bool CandidateCardPlace::Drop(CardController&) {
  hoverStartTime = 0;
  return false;
}
