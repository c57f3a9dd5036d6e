/*
 * Lifts a card into the attack row and later sends it back to wherever the battle state lists it.
 * Lift and PutBack are counterparts: one enlarges the card to 1.2, the other returns it to 1.
 * PutBack reads `battleStatus` as it starts, so the engine must have settled the card's new pile
 * by then. A lifted card is recognised by its parent, `attackPos`, which ReturnToBoundPlace checks
 * before it starts PutBack.
 */
#include "battle/view/sequences/strike_support.h"

#include "battle/engine/game_master.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"

namespace strike {

namespace {

constexpr float kLiftStrength = 12.5f;

// The place of the field or the hand that shows the card.
Handle<CardPlace> PlaceShowing(const List<Handle<CardPlace>>& places, int cardID) {
  // Compares ids rather than views, and passes over places that are empty or whose card has no
  // `cib`.
  for (const Handle<CardPlace> place : places) {
    if (place && place->realCard && place->realCard->cib() && place->realCard->cib()->ID == cardID) return place;
  }
  return nullptr;
}

template <class Place>
List<Handle<CardPlace>> AsPlaces(const List<Handle<Place>>& places) {
  List<Handle<CardPlace>> result;
  // An empty place stays in the result as an empty entry, which PlaceShowing skips.
  for (const Handle<Place> place : places) result.Add(place ? place->template Get<CardPlace>() : nullptr);
  return result;
}

// Where a place holds its card: on the part that trembles while the place is bound.
Handle<Node> Holder(const Handle<CardPlace>& place) { return place->vibrator ? place->vibrator : place->GetNode(); }

}  // namespace

float BoardScale(const GameView& view, const Handle<CardViewer>& card) {
  const Handle<Node> parent = card->GetNode()->Parent();
  if (!parent) return 1;
  // Only x is read, so the scale is taken to be the same on each axis. A card under
  // `deckInsertPos` takes the deck's scale: 0.8 if the deck stands at 0.8.
  return (parent == view.deckInsertPos && view.deckPos ? view.deckPos : parent)->LocalScale().x;
}

bool IsLifted(const GameView& view, const Handle<CardViewer>& card) {
  // Without the first test, a card with no parent would match a missing `attackPos`.
  return view.attackPos && card->GetNode()->Parent() == view.attackPos;
}

Routine Lift(GameView& view, Handle<CardViewer> card, Vec3 place, int depth) {
  if (!card->showFrontSide) card->FrontFlip(false, 0.15f, 0.08f);
  card->SetSortingOrder(depth);
  view.MoveCard(card, view.attackPos, place, depth, kLiftStrength);
  Tween::Scale(card->GetNode(), 1.2f, 0.15f).Delay(0.08f);
  // The growth takes 0.08 + 0.15 = 0.23 s, so it is still under way when the move is stopped here
  // and ends within the half second that follows.
  co_await Seconds(0.18f);
  // It stays where the spring has brought it.
  card->OffAllPositionTween();
  Spring::Cancel(card->GetNode());
  co_await Seconds(0.5f);
}

Routine PutBack(GameView& view, Handle<CardViewer> card, int cardID) {
  const Ref<BattleSnapShot> state = view.master->battleStatus;
  const List<Handle<CardPlace>> fields = view.ccc ? AsPlaces(view.ccc->fields) : AsPlaces(view.fieldPlaces);
  const List<Handle<CardPlace>> hands = view.ccc ? AsPlaces(view.ccc->hands) : AsPlaces(view.handPlaces);
  if (state->field.Contains(cardID)) {
    if (const Handle<CardPlace> place = PlaceShowing(fields, cardID)) {
      view.MoveCard(card, Holder(place), {0, 0, 0}, 0, kLiftStrength);
    }
  }
  if (state->hand.Contains(cardID)) {
    if (const Handle<CardPlace> place = PlaceShowing(hands, cardID)) {
      // Below a GetSubCount of 5 the hand cards share depth 0; from 5 on, the place's index orders
      // them, so place 3 gives depth 3.
      const int depth = view.GetSubCount() < 5 ? 0 : place->index;
      view.MoveCard(card, Holder(place), {0, 0, 0}, depth, kLiftStrength);
    }
  }
  if (const int used = state->used.IndexOf(cardID); used >= 0) {
    card->BackFlip(0, false, 0.15f, 0.08f);
    // The card lands up to 20 units from the pile's centre with a random tilt; a draw of 0.5
    // leaves it straight.
    const Vec2 spot = board::RandomInsideUnitCircle();
    view.MoveCard(card, view.usedPos, {20 * spot.x, 20 * spot.y, 0}, used + GameView::USED_BASE_DEPTH, kLiftStrength);
    const float tilt = static_cast<float>(Util::RandomUnit() * 50 - 25);
    card->GetNode()->SetLocalEuler({0, 180, tilt});
  }
  if (const int deck = state->deck.IndexOf(cardID); deck >= 0) {
    card->BackFlip(0, false, 0.15f, 0.08f);
    // The position in the deck sets height, z and depth together: card 10 lies at y 10, ten gaps
    // along z, at DECK_BASE_DEPTH + 10.
    const float y = static_cast<float>(deck);
    view.MoveCard(card, view.deckPos, {0, y, -GameView::CARD_Z_GAP * y}, deck + GameView::DECK_BASE_DEPTH,
                  kLiftStrength);
  }
  Tween::Scale(card->GetNode(), 1.f, 0.15f).Delay(0.08f);
  co_await Seconds(0.68f);
}

void ReturnToBoundPlace(GameView& view, int placeIndex) {
  if (placeIndex < 0 || placeIndex >= view.cardPlaces.Count() || !view.cardPlaces[placeIndex]) return;
  const Handle<CardViewer> card = view.cardPlaces[placeIndex]->realCard;
  // A card that is not in the attack row is left alone.
  if (!card || !card->cib() || !IsLifted(view, card)) return;
  view.StartRoutine(PutBack(view, card, card->cib()->ID));
}

}  // namespace strike
