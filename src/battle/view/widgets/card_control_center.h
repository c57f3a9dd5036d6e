#pragma once

#include "battle/view/widgets/card_place.h"

class AudioClip;
struct UserAction;

// Receives the user actions of a board: the control centre in a local battle, the live match's scene otherwise.
class UserActionHandler {
 public:
  virtual void Action(const Ref<UserAction>& act) = 0;

 protected:
  ~UserActionHandler() = default;
};

// What is pressed on a board. The numbers go to the opponent in a live match.
enum class PressState : int32_t {
  Nothing = 0,
  DeckPress = 1,
  UsedPress = 2,  // the discard-trick button
  MythPress = 3,
  Field1Press = 4,  // field index + 4
  Field2Press = 5,
  Field3Press = 6,
  Hand1Press = 7,  // hand index + 7
  Hand2Press = 8,
  Hand3Press = 9,
  Hand4Press = 10,
  Hand5Press = 11,
};

// What a held card is over.
enum class HoverState : int32_t {
  Nothing = 0,
  Deck = 1,
  Used = 2,    // the discard area
  Field1 = 3,  // field index + 3
  Field2 = 4,
  Field3 = 5,
  Hand1 = 6,  // hand index + 6
  Hand2 = 7,
  Hand3 = 8,
  Hand4 = 9,
  Hand5 = 10,
  AttackArea = 11,
};

// Hears every change of what is pressed and hovered on the local board; the live match's scene sends them on.
class TouchListener {
 public:
  virtual void OnPressStateChange(PressState state) = 0;
  virtual void OnHoverStateChange(HoverState state) = 0;

 protected:
  ~TouchListener() = default;
};

// A trick-ready sound for one sound type of card backs.
struct SuperSwapRdyInfo : Object {
  std::string type;
  Ref<AudioClip> clip;
};

// The input of one player's board. It previews a press on a throw-away engine, runs the hold tricks that cost swap
// chances and the turn timer of a live match, and makes every decision of the player into one user action.
class CardControllCenter : public Component, public UserActionHandler {
 public:
  static constexpr float kDeckHoldSeconds = 1.5f;     // game time
  static constexpr float kTrickButtonSeconds = 1.3f;  // game time
  static constexpr float kHoverTrickDelay = 0.5f;     // then kHoverTrickSeconds more
  static constexpr float kHoverTrickSeconds = 1.5f;
  static constexpr float kTapSeconds = 0.2f;  // real time
  static constexpr float kTrickTimeBonus = 10;
  static constexpr float kMostTurnTime = 25;

  Handle<TouchListener> _touchListener;  // [no-reflect]
  HoverState hoverState = HoverState::Nothing;
  List<Handle<FieldCardPlace>> fields;
  List<Handle<HandCardPlace>> hands;
  Handle<MythCardPlace> myth;  // [optional]
  Handle<Node> deckEff;
  Handle<Node> tombEff;
  Handle<Node> tombExplode;
  Handle<CardViewer> cursorCard;        // [optional]
  Handle<CardViewer> selectedRealCard;  // [optional]
  Handle<Node> trickExplodeEff;
  List<Ref<SuperSwapRdyInfo>> superSwapRdyClips;
  Ref<AudioClip> superSwapRdy;
  Ref<AudioClip> superSwapEnd;
  Handle<BattleBoard> gameView;                   // [no-reflect]
  Handle<::UserActionHandler> UserActionHandler;  // [no-reflect]
  List<Handle<CardControlArea>> controlAreas;
  int oldActionCount = -1;
  Handle<Node> leaderEffect;
  Handle<Node> leaderEffObj;  // [optional]
  bool block = false;
  bool exceptFlipTop = false;
  bool myTurn = true;
  float discardAreaPressTime = 0;
  float deckPressTime = 0;
  float tets = 0.25f;         // world units that the field cards rise while a card is over the attack area
  RoutineHandle holdRoutine;  // [no-reflect]
  bool isLocalPlayer = true;
  float remainTime = 0;

  PressState GetPressState() const { return _pressState; }
  void SetPressState(PressState state);
  void SetHoverState(HoverState state);

  // Set-up and placement, by the battle screen.
  void Init(const Handle<BattleBoard>& view, const Ref<GameMaster>& master, bool localPlayer);
  void SetHandCard(int handIndex, const Handle<Node>& card, int slotCount, bool move);
  void SetFieldCard(int fieldIndex, const Handle<Node>& card, bool move);
  void Block(bool exceptFlipTop_);
  void Unblock();
  bool IsBlock() const { return block; }
  void PlayerTurnStart() { myTurn = true; }
  void PlayerTurnEnd();
  void SetRemainTime(float seconds) { remainTime = seconds; }
  void OnFlipTop();
  void OnSuperDiscard(int fieldIndex);
  void OnThreeDiscardTrick();
  // Hooks of the battle screen; a slot's card is always read from the battle state.
  void SwapPreviewStarted(int fieldIndex, int handIndex) {}
  void SwapPreviewEnded() {}
  void OnCardRemoved(int cardID) {}

  // Input from the board's widgets.
  void FieldPressed(int index, bool pressed);
  void HandPressed(int index, bool pressed);
  void MythPressed(bool pressed);
  void DeckPressed(bool pressed);
  void DeckClicked();
  void DiscardAreaPressed(bool pressed);
  void DiscardAreaClicked();
  void OnHandCardFieldHoverStart(const Handle<FieldCardPlace>& place, CardController& cc);
  void OnHandCardFieldHoverEnd(int fieldIndex);
  void OnHandHoverStart(const Handle<HandCardPlace>& place, CardController& cc);
  void OnHandHoverEnd(int handIndex);
  void OnMythCardFieldHoverStart(const Handle<FieldCardPlace>& place);
  void OnMythCardFieldHoverEnd();
  void OnMythCardHandHoverStart(const Handle<HandCardPlace>& place);
  void OnMythCardHandHoverEnd();
  void UsedHoverStarted(int fieldIndex);
  void UsedHoverEnded();
  void AttackReady();
  void AttackReadyCancel();

  // The one way out of the board for a user action.
  void UserAction(const Ref<::UserAction>& act);
  void Action(const Ref<::UserAction>& act) override;

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override;

  void Own(const Handle<CardPlace>& place);
  Ref<GameMaster> Live() const;
  bool CanUseSwapChance() const;
  void Send(const std::string& verb, int param1 = 0, int param2 = 0);
  void PlayLoop();
  void StopLoop();

  void SelectPlace(const Handle<CardPlace>& place);
  void PreviewField(int index);
  void PreviewHand(int index);
  void PreviewMyth();
  void ReleasePlace(const Handle<CardPlace>& place);
  void ReleaseField(int index);
  void ReleaseHand(int index);
  void ReleaseHeld();
  // A field or hand place's press: `preview` lifts its card, `release` puts it back.
  void PlacePressed(PressState held, int index, bool pressed, void (CardControllCenter::*preview)(int),
                    void (CardControllCenter::*release)(int));

  void Unhover();
  void StopHoldRoutine();
  // A hover's preview put away: the combination rolled back when asked, the cards back in place, the hover ended.
  void EndHoverPreview(bool rollback);
  void OffTrickEffects();
  void FadeSelected(float alpha);
  void ReleaseDeck();
  void ReleaseTrickButton();
  void FlipTop();
  void TrickFinished();
  void AddTimeBonus();
  void ShowExplosion(const NodeLike& at);
  void ShowPreEffect(const Handle<FieldCardPlace>& place);
  Routine ThreeDiscardRoutine();
  Routine SuperDiscardRoutine(int fieldIndex);
  Routine SuperSwapRoutine(int fieldIndex, int handIndex);

  void RestCoLeaders();

  PressState _pressState = PressState::Nothing;
  List<Handle<CardViewer>> coLeaders_;  // the other leaders of the held field card, which lead with it
};
