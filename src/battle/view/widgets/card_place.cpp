/*
 * Turns presses, hovers and drops on the board's slots into calls on the control centre and
 * actions for the match. SetCard gives a slot its card and brings the slot's drag copy in line
 * with it; a bind mark locks the slot against input. A drop is sorted by the exact kind of the
 * held card: the view is told first, then the action is sent, and any other kind is refused. The
 * deck and the used pile pass their presses and clicks straight on.
 */
#include "battle/view/widgets/card_place.h"

#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/widget_support.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "ui/framework/display/small_widgets.h"

namespace {

constexpr float kPlaceStrength = 10;
constexpr float kPlaceThreshold = 0.000031f;

template <class Kind>
bool Is(const CardController& cc) {
  // Matches the run-time class itself, not classes derived from it, so a new subclass of a
  // controller needs its own branch in Hover and Drop.
  return typeid(cc) == typeid(Kind);
}

void EnableCollider(const Component& owner, bool enabled) {
  if (const Handle<BoxCollider> collider = owner.Get<BoxCollider>()) collider->SetEnabled(enabled);
}

}  // namespace

void CardPlace::OnCreate() {
  if (vibrator && !vibMotor) vibMotor = vibrator->Get<PositionTweener>();
  // The slot starts still; SetCardVibrate switches the motor on when a mark is shown.
  if (vibMotor) vibMotor->SetEnabled(false);
  DragObject::allowed = true;
}

void CardPlace::OnEnable() {
  // Whenever the slot is switched on, its mark starts hidden and returns only with the next
  // UpdateBindMark.
  if (bind) bind->SetActive(false);
}

// The other player's board in a live match, and a watched one, take no touches: neither the place's collider nor its
// area answers a press.
void CardPlace::Init(const Ref<GameMaster>& engine, const Handle<BattleBoard>& gameView) {
  master = engine;
  const bool local = gameView->IsLocalPlayer();
  EnableCollider(*this, local);
  // A local board clears the setting instead of forcing it to true; a board that isn't local is
  // set to false.
  if (const Handle<Widget> area = Get<Widget>()) area->touchable = local ? std::optional<bool>() : false;
}

// The lock is read from the mark's own node, so whatever shows or hides the mark also decides
// whether the slot takes input.
bool CardPlace::IsBound() const { return bind && bind->GetNode()->IsActive(); }

void CardPlace::SetCard(const Handle<Node>& card, bool move, int finalSortOrder) {
  // A null card leaves the slot as it was; it doesn't empty it.
  if (!card) return;
  const Handle<CardViewer> view = card->Get<CardViewer>();
  cursorCard->SetCib(view->cib());
  cursorCard->Init();
  if (master) cursorCard->UpdateInfo(*master);

  cardddd = card;
  // Hung on the vibrator where there is one, so that trembling moves the card and not the slot.
  card->SetParent(vibrator ? vibrator : GetNode());
  realCard = view;
  // Without a move, position and sorting order are left to the caller.
  if (!move) return;
  // The spring aims at the slot's position as read here, once. A slot that went on moving would
  // leave the card beside it.
  Tween::CancelMoves(GetNode());
  const Handle<Spring> spring =
      Spring::MoveWorld(card, GetNode()->WorldPosition(), kPlaceStrength, [view, finalSortOrder] {
        // Set from the spring's callback, so the card keeps its present order while it flies. The
        // view may be gone by then, hence the check.
        if (view) view->SetSortingOrder(finalSortOrder);
      });
  spring->threshold = kPlaceThreshold;
}

void CardPlace::UpdateBindMark(int turnsToUnlock) {
  // With 2 turns left and a card, both marks show and the card trembles. With 2 turns and no card,
  // only the mark on the base shows; at 0 everything goes off.
  const bool shown = turnsToUnlock >= 1 && cardddd;
  if (bind) {
    bind->Apply(turnsToUnlock);
    if (bind->GetNode()->IsActive() != shown) bind->SetActive(shown);
  }
  if (bindMarkOnBase) bindMarkOnBase->SetActive(turnsToUnlock > 0);
  SetCardVibrate(shown);
}

void CardPlace::SetCardVibrate(bool on) {
  if (!vibMotor) return;
  vibMotor->SetEnabled(on);
}

void CardPlace::Block() {
  if (back) back->SetColor({0.5f, 0.5f, 0.5f, 1});
}

void CardPlace::Unblock() {
  if (back) back->SetColor({1, 1, 1, 1});
}

void FieldCardPlace::OnPress(bool pressed) {
  if (Takes()) center->FieldPressed(index, pressed);
}

bool FieldCardPlace::Hover(bool bOn, CardController& cc) {
  if (IsBound()) return false;
  if (Is<HandCardController>(cc)) {
    bOn ? center->OnHandCardFieldHoverStart(Handle<FieldCardPlace>(this), cc) : center->OnHandCardFieldHoverEnd(index);
    return true;
  }
  if (Is<MythCardController>(cc)) {
    bOn ? center->OnMythCardFieldHoverStart(Handle<FieldCardPlace>(this)) : center->OnMythCardFieldHoverEnd();
    return true;
  }
  // A field card isn't hovered here, so it doesn't snap onto other field places, though Drop still
  // accepts it.
  return false;
}

bool FieldCardPlace::Drop(CardController& cc) {
  if (IsBound()) return false;
  // The same member names the slot in the hand when the card was lifted from there.
  const int source = cc.cardViewer->fieldIndex;
  const Handle<BattleBoard> view = center->gameView;
  if (Is<FieldCardController>(cc)) {
    // Put back on its own slot: nothing is sent, and DragEnd may try the next target.
    if (source == index) return false;
    view->PreSwapInField(source, index);
    center->UserAction(New<UserAction>("SwapCardInField", index, source));
  } else if (Is<HandCardController>(cc)) {
    view->PreSwap(source, index);
    // The view takes hand before field, the action field before hand. Hand card 1 on field place 3
    // gives PreSwap(1, 3) and SwapCard with 3, 1; HandCardPlace::Drop turns its arguments round so
    // that the opposite drag gives the same.
    center->UserAction(New<UserAction>("SwapCard", index, source));
  } else if (Is<MythCardController>(cc)) {
    view->PreDropMythInField(cc.cardViewer, realCard);
    center->UserAction(New<UserAction>("DropMythCardInField", index));
  } else {
    return false;
  }
  return true;
}

void HandCardPlace::OnPress(bool pressed) {
  if (Takes()) center->HandPressed(index, pressed);
}

bool HandCardPlace::Hover(bool bOn, CardController& cc) {
  if (IsBound()) return false;
  if (Is<FieldCardController>(cc)) {
    bOn ? center->OnHandHoverStart(Handle<HandCardPlace>(this), cc) : center->OnHandHoverEnd(index);
    return true;
  }
  if (Is<MythCardController>(cc)) {
    bOn ? center->OnMythCardHandHoverStart(Handle<HandCardPlace>(this)) : center->OnMythCardHandHoverEnd();
    return true;
  }
  return false;
}

bool HandCardPlace::Drop(CardController& cc) {
  if (IsBound()) return false;
  const int source = cc.cardViewer->fieldIndex;
  const Handle<BattleBoard> view = center->gameView;
  if (Is<FieldCardController>(cc)) {
    view->PreSwap(index, source);
    center->UserAction(New<UserAction>("SwapCard", source, index));
  } else if (Is<HandCardController>(cc)) {
    if (source == index) return false;
    view->PreSwapInHand(index, source);
    center->UserAction(New<UserAction>("SwapCardInHand", index, source));
  } else if (Is<MythCardController>(cc)) {
    // The call for the field serves the hand too, because it gets the card that stands here and no
    // index.
    view->PreDropMythInField(cc.cardViewer, realCard);
    center->UserAction(New<UserAction>("DropMythCardInHand", index));
  } else {
    return false;
  }
  return true;
}

void MythCardPlace::SetState(bool open) {
  Tween::CancelAll(closedImg);  // a fade still on its way would undo it
  closedImg->SetAlpha(open ? 0 : 1);
}

void MythCardPlace::ChangeState(bool open, float delay) { Tween::Alpha(closedImg, open ? 0 : 1, 0.25f).Delay(delay); }

void MythCardPlace::OnPress(bool pressed) {
  if (Takes()) center->MythPressed(pressed);
}

void DeckArea::OnPress(bool pressed) {
  if (ccc) ccc->DeckPressed(pressed);
}

// A click may also follow a hold; DeckClicked sorts that out by the press time.
void DeckArea::OnClick() {
  if (ccc && clickable) ccc->DeckClicked();
}

void DiscardTrickBtn::OnPress(bool pressed) {
  if (ccc) ccc->DiscardAreaPressed(pressed);
}

void DiscardTrickBtn::OnClick() {
  if (ccc && clickable) ccc->DiscardAreaClicked();
}
