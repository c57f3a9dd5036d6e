#pragma once

#include "battle/view/widgets/battle_board.h"
#include "battle/view/widgets/card_controller.h"

class BindSlot;
class PositionTweener;
class Sprite;

// One slot of the board: a field place, a hand place or the myth place. It holds the card that stands on it, a copy
// of that card to drag, its trick effects and its bind mark.
class CardPlace : public Component, public PointerListener {
 public:
  Handle<CardControllCenter> center;  // [optional] the board's control centre
  int index = 0;                      // in the field or the hand
  Handle<Node> cardddd;               // [optional] the card that stands here; it stays named when the slot empties
  Handle<Node> effect;                // [optional] the super swap is ready
  Handle<Node> superDiscardPreEff;    // [optional] a discard trick is ready
  Handle<CardViewer> cursorCard;
  Handle<CardViewer> realCard;       // [optional]
  Handle<Sprite> back;               // [optional]
  Handle<BindSlot> bind;             // [optional]
  Handle<Node> bindMarkOnBase;       // [optional]
  Handle<Node> vibrator;             // carries the card; its position tween makes it tremble
  Handle<PositionTweener> vibMotor;  // [optional] taken from the vibrator
  Ref<GameMaster> master;            // [no-reflect]

  void Init(const Ref<GameMaster>& engine, const Handle<BattleBoard>& gameView);
  void SetCard(const Handle<Node>& card, bool move, int finalSortOrder);
  void UpdateBindMark(int turnsToUnlock);
  void SetCardVibrate(bool on);
  void Block();
  void Unblock();
  bool IsBound() const;  // a bound place takes no press, hover or drop

 protected:
  void OnCreate() override;
  void OnEnable() override;
  bool Takes() const { return !IsBound() && cardddd; }
};

class FieldCardPlace : public CardPlace, public IHover, public IDrop {
 public:
  void OnPress(bool pressed) override;
  bool Hover(bool bOn, CardController& cc) override;
  bool Drop(CardController& cc) override;
  bool IsCardPlace() const override { return true; }
};

class HandCardPlace : public CardPlace, public IHover, public IDrop {
 public:
  void OnPress(bool pressed) override;
  bool Hover(bool bOn, CardController& cc) override;
  bool Drop(CardController& cc) override;
  bool IsCardPlace() const override { return true; }
};

// The myth card's place in the hand row. Its closed picture covers it while it holds no card to play; nothing is
// dropped on it.
class MythCardPlace : public CardPlace {
 public:
  Handle<Sprite> closedImg;

  void SetState(bool open);                  // at once
  void ChangeState(bool open, float delay);  // fades over 0.25 s after the delay
  void OnPress(bool pressed) override;
};

// The deck: a tap lists its cards, a hold flips the top card.
class DeckArea : public CardControlArea, public PointerListener {
 public:
  bool clickable = true;  // the tutorial may stop the list; the hold still works

  void OnPress(bool pressed) override;
  void OnClick() override;
};

// The used pile: a tap lists its cards, a hold discards the whole field.
class DiscardTrickBtn : public CardControlArea, public PointerListener {
 public:
  bool clickable = true;

  void OnPress(bool pressed) override;
  void OnClick() override;
};

// Marks the card back shown on the board.
class CardBackImgInBattle : public Component {};
