#pragma once

#include "battle/view/widgets/card_controller.h"

class BoxCollider;
class InBattleLeaderCardViewer;

// How candidate slots and selection areas reach the view that offers the cards.
class CardSelector {
 public:
  virtual Handle<CardViewer> selectedRealCard_() = 0;  // the held candidate, which stays in its slot
  virtual Handle<CardViewer> cursorCard_() = 0;        // its copy under the finger
  virtual void CandidatePressed(int index, bool press) = 0;
  virtual void ToggleLeaderCardView(bool show) = 0;  // the held candidate's skills
  virtual void OnSelect(int candidateIndex, int selectedAreaIndex) = 0;
  virtual void OnUnselect(int index) = 0;
  virtual void OnHover(int candidateIndex, int selectedAreaIndex, bool bOn) = 0;

 protected:
  ~CardSelector() = default;
};

// The slot of `slots` whose copy is `cursorCard`, the one under the finger; none when nothing is held.
Handle<CandidateCardPlace> HeldCandidateSlot(const List<Handle<CandidateCardPlace>>& slots,
                                             const Handle<CardViewer>& cursorCard);

// Puts the held copy back on its slot and ends the hold: `cursorCard` and `selectedRealCard` are the selector's own,
// and both are cleared. `drop` first offers the copy to what lies under it, as a lifted finger does.
void LetGoOfCandidate(Handle<CardViewer>& cursorCard, Handle<CardViewer>& selectedRealCard,
                      const Handle<InBattleLeaderCardViewer>& skillViewer, const Handle<CandidateCardPlace>& slot,
                      bool drop);

// A place onto which the player drags a candidate, and which a touch clears: the template "Battle/SelectArea".
class ArenaCardSelectArea : public Component, public PointerListener, public IDrop, public IHover {
 public:
  Handle<CardSelector> acs;                 // [no-reflect] the owner sets this, `index` and `selectedCard`
  List<Handle<BoxCollider>> overlapedArea;  // [optional] those under the area, which are off while it is active
  bool hovering = false;
  int index = 0;
  Handle<CardViewer> selectedCard;  // [optional]

  bool Drop(CardController& cc) override;
  bool Hover(bool bOn, CardController& cc) override;
  void OnClick() override { acs->OnUnselect(index); }
  void OnPress(bool) override { acs->OnUnselect(index); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Map<Handle<BoxCollider>, bool> ola;  // what each collider under the area was, on or off, before the area came
};
