#pragma once

#include "platform/widgets/input.h"

class CardController;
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
};

// Holds a candidate of a card selector.
class SelectableCardController : public CardController {
 public:
  void Init() override;

 protected:
  void OnFrame() override { UpdateUpdate(); }
};
