#pragma once

#include "battle/view/widgets/card_viewer.h"
#include "platform/widgets/input.h"

class CardControllCenter;
class CardController;
class CardSelector;
class CardViewer;

// Something that a held card can be dropped on. Its node needs a BoxCollider on the card's layer.
class IDrop {
 public:
  virtual bool Drop(CardController& cc) = 0;  // whether it took the card

 protected:
  ~IDrop() = default;
};

// Something that hears once when a held card comes over it, and once when the card leaves.
class IHover {
 public:
  virtual bool Hover(bool bOn, CardController& cc) = 0;  // one that refuses is asked again by the next scan
  virtual bool IsCardPlace() const { return false; }     // the card then sits on it while it hovers

 protected:
  ~IHover() = default;
};

// Sits on the copy of a card that follows the finger, and finds the targets under it. The targets tell its kinds apart.
class CardController : public Component, public PointerListener {
 public:
  Handle<CardViewer> cardViewer;  // [optional] found on creation
  Handle<Node> hoverTarget;       // [optional]

  virtual void Init();
  virtual void DragEnd();       // offers the card to the targets of the last scan, until one takes it
  virtual void UpdateUpdate();  // the scan

  void OnDragEnd() override { DragEnd(); }

 protected:
  void OnCreate() override { Init(); }
  void OnLateFrame() override { UpdateUpdate(); }

 private:
  bool TryHover(const Handle<Node>& target);
  void EndHover();

  List<Handle<IDrop>> dropTargets;  // in the order they were hit
  // How far the card was put aside to sit on the place it hovers. The finger moves it on from where it would be.
  Vec3 sitting_{0, 0, 0};
};

// A field card that was lifted from its slot `index`. It looks for targets twice a frame.
class FieldCardController : public CardController, public CardGrip {
 public:
  int index = 0;

  void Init() override;
  // Trails a neighbouring card, a little to its side and behind it.
  void FollowSiblingCard(const Handle<Node>& sibling, bool fromRight);

 protected:
  void OnFrame() override { UpdateUpdate(); }
};

class HandCardController : public CardController, public CardGrip {
 public:
  void Init() override;
};

class MythCardController : public CardController {};

// Holds a candidate of a card selector.
class SelectableCardController : public CardController {
 public:
  void Init() override;

 protected:
  void OnFrame() override { UpdateUpdate(); }
};

// A touch target of the board that reports to its control centre.
class CardControlArea : public Component {
 public:
  Handle<CardControllCenter> ccc;  // [optional] set by Init

  void Init(const Handle<CardControllCenter>& center);
};

// A field card dropped here attacks.
class AttackArea : public CardControlArea, public IDrop, public IHover {
 public:
  bool Drop(CardController& cc) override;
  bool Hover(bool bOn, CardController& cc) override;
};

// A field card dropped here is discarded; held here, it leads to the super discard.
class DiscardArea : public CardControlArea, public IDrop, public IHover {
 public:
  bool dropable = true;

  bool Drop(CardController& cc) override;
  bool Hover(bool bOn, CardController& cc) override;
};

// The slot of one candidate of an in-battle card selector.
class CandidateCardPlace : public Component, public PointerListener, public IHover, public IDrop {
 public:
  Handle<CardSelector> center;  // [no-reflect] set by the selector
  Handle<CardViewer> cursorCard;
  Handle<Node> cardddd;  // [optional]
  bool selected = false;
  int index = 0;
  float hoverStartTime = 0;

  void SetCard(const Handle<Node>& card);
  void OnPress(bool pressed) override;
  // No held card is a candidate's: a candidate goes to a selection area, never onto another slot.
  bool Hover(bool bOn, CardController& cc) override { return false; }
  bool Drop(CardController& cc) override;
};
