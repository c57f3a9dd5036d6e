#pragma once

#include "battle/view/widgets/card_controller.h"

class CardSelector;

// A slot that offers one candidate of a card selector: a press lifts the candidate, whose copy follows the finger.
class CandidateCardPlace : public Component, public PointerListener, public IHover, public IDrop {
 public:
  Handle<CardSelector> center;  // [no-reflect] set by the selector with `index`
  Handle<CardViewer> cursorCard;
  Handle<Node> cardddd;  // [optional] the candidate lying in the slot
  bool selected = false;
  int index = 0;
  float hoverStartTime = 0;

  void SetCard(const Handle<Node>& card);
  void OnPress(bool pressed) override;
  // A slot is no target: no controller is of its kind.
  bool Hover(bool bOn, CardController& cc) override { return false; }
  bool Drop(CardController& cc) override;
};
