// Cards travelling between the player's piles: the deck, the hand, the field, the used pile and the myth place. The
// engine has already moved them; these routines move, turn and sort the card views to match.
#include "battle/engine/game_master.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "platform/scene/spring.h"
#include "platform/scene/tween.h"
#include "platform/widgets/layouts.h"

namespace {

// The routines find a card view by ID and start springs, tweens and flips that run on by
// themselves; the waits decide when the next step begins, not when a movement ends. A card's place
// in a pile gives both its local position and, with the pile's base depth added, its panel depth,
// so the two must change together. GoToUsedCoroutine is the shared way to the used pile. Cards
// going into the deck pass through two stages: GoToInsert opens a gap and parks the card under
// deckInsertPos, and InsertToDeck later turns the parked cards and hands them to deckPos.
const RoutineRows rows{
    {MessageType::UseCard, &GameView::UseCard},
    {MessageType::UseCardSuper, &GameView::UseCardSuper},
    {MessageType::DeckToTrash, &GameView::DeckToTrash},
    {MessageType::TrashToDeck, &GameView::TrashToDeck},
    {MessageType::DiscardDeckReady, &GameView::DiscardDeckReady},
    {MessageType::DiscardDeck, &GameView::DiscardDeck},
    {MessageType::PickHand, &GameView::PickHand},
    {MessageType::PickMyth, &GameView::PickMyth},
    {MessageType::MythGoToField, &GameView::MythGoToField},
    {MessageType::MythGoToHand, &GameView::MythGoToHand},
    {MessageType::AddHand, &GameView::AddHand},
    {MessageType::OnSuperDiscard, &GameView::OnSuperDiscard},
    {MessageType::OnThreeDiscardTrick, &GameView::OnThreeDiscardTrick},
    {MessageType::SwapTriedButFail, &GameView::SwapTriedButFail},
    {MessageType::SetNoTrick, &GameView::SetNoTrick},
    {MessageType::DropSelectableCards, &GameView::DropSelectableCards},
    {MessageType::OnPickExtraCard, &GameView::OnPickExtraCard},
};

// The local place of the card at position k of the deck, and of one waiting to be put into it.
Vec3 DeckPlace(int k) { return {0, static_cast<float>(k), -GameView::CARD_Z_GAP * k}; }

void HideLeaderMark(const Handle<CardViewer>& card) {
  if (card->leaderMark) card->leaderMark->SetActive(false);
}

}  // namespace

Routine GameView::UseCard(Ref<GameMessage> message) {
  const auto card = message->Get<Ref<CardInfoInBattle>>("CardInfo");
  co_await GoToUsedCoroutine(message->CardID, message->Param1, 0, 10, 0.075f);
  // Done once the card has reached the pile and begun its back flip. The view gets a clone, so it
  // does not share the message's object.
  SequenceLinks::CardOf(*this, message->CardID)->SetCib(Clone(card));
}

Routine GameView::UseCardSuper(Ref<GameMessage> message) {
  SuperDiscardACard(message->CardID, message->Param1);
  // With no wait in the body, this statement is what makes the function a coroutine.
  co_return;
}

Routine GameView::DeckToTrash(Ref<GameMessage> message) {
  SequenceLinks::CardOf(*this, message->CardID)->FrontFlip(false, 0.12f, 0);
  co_await Seconds(0.15f);
  co_await Act(message);
  // The children have just been played by Act; emptying the list keeps anything that walks the
  // message afterwards from meeting them again.
  message->children.Clear();
  // Started but not awaited, so the routine ends while the card is still on its way to the used
  // pile.
  StartRoutine(GoToUsedCoroutine(message->CardID, message->Param1, 0, 10, 0.075f));
}

// The flip runs alongside the child messages. This routine itself does not move the card.
Routine GameView::TrashToDeck(Ref<GameMessage> message) {
  SequenceLinks::CardOf(*this, message->CardID)->FrontFlip(false, 0.1f, 0);
  co_await Act(message);
  message->children.Clear();
}

Routine GameView::DiscardDeckReady(Ref<GameMessage> message) {
  // A reshuffle waits for the cards discarded before it, and those after it wait for the reshuffle.
  co_await SequenceLinks::PlaySideBySide(*this, message, true);
}

Routine GameView::DiscardDeck(Ref<GameMessage> message) {
  const int index = message->GetInt("Index");
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->GetInt("DiscardedCardID"));
  co_await Seconds(0.01f);
  card->FrontFlip(false, 0.3f, 0.1f);
  Tween::Scale(card, 1, 0.3f);
  // Later cards lie higher: each index adds one sorting interval to the depth the card already
  // has.
  const int depth = card->panelDepth() + SORTING_INTERVAL * index;
  card->SetPanelDepth(depth);
  // The row starts at the deck's x and steps 90 to the right per card, so index 0 stands at that x
  // and index 2 stands 180 further on.
  const Vec3 shown{deckPos->LocalPosition().x + 90.0f * index, attackPos->LocalPosition().y,
                   attackPos->LocalPosition().z};
  MoveCard(card, attackPos, shown, depth, 10);
  co_await Seconds(1);
}

Routine GameView::PickHand(Ref<GameMessage> message) {
  const auto card = message->Get<Ref<CardInfoInBattle>>("CardInfo");
  // Applied before the flight, so the card already carries the message's values on its way to the
  // hand.
  SequenceLinks::CardOf(*this, message->CardID)->ApplyCardInfoInBattle(*master, card, CardViewer::StatAniType::None);
  GoToHand(message->CardID, message->Param1, true);
  co_await Seconds(0.25f);
}

Routine GameView::PickMyth(Ref<GameMessage> message) {
  // Must come before the lookup, since there is no card view to find for this ID.
  if (message->CardID == kNoCard) co_return;
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  card->ApplyCardInfoInBattle(*master, message->Get<Ref<CardInfoInBattle>>("CardInfo"), CardViewer::StatAniType::None);
  card->UpdateInfo(*master);
  card->FrontFlip(false, 0.3f, 0.1f);
  card->OffAllCombinationEffect();
  // A position tween still running would pull the card away from the place it is about to be
  // given.
  card->OffAllPositionTween();
  card->SetSortingOrder(FOCUSED_CARD_DEPTH);

  // The controller's place takes the card; the screen's covered slot, where the scene has one, shows the state.
  const Handle<Node> place = SequenceLinks::InputMythPlace(*this);
  // Either place may be null, which is why the steps below test shownAt, place and mythPlace
  // separately.
  const Handle<Node> shownAt = mythPlace ? mythPlace->GetNode() : place;
  // A place already on screen only changes state, which takes 0.6 s. A hidden one is first brought
  // in with its effects, which takes 0.3 + 0.3 + 0.5 = 1.1 s.
  if (shownAt && shownAt->IsActive()) {
    if (mythPlace) mythPlace->ChangeState(true, 0.45f);
    co_await Seconds(0.6f);
  } else {
    co_await Seconds(0.3f);
    if (mythCardAppearEff) {
      const Handle<Node> appear = Instantiate(mythCardAppearEff, deckPos);
      appear->SetWorldPosition(card->GetNode()->WorldPosition());
      appear->SetActive(true);
    }
    co_await Seconds(0.3f);
    if (mythPlaceEff && shownAt) Instantiate(mythPlaceEff, shownAt)->SetActive(true);
    SetActiveMythPlace(true);
    if (mythPlace) mythPlace->SetState(true);
    co_await Seconds(0.5f);
  }

  Tween::Scale(card, 1, 0.1f);
  if (place) card->GetNode()->SetParent(place);
  SequenceLinks::SeatCard(place, card, true, 0);
  PlaySound("soundField");
  co_await Seconds(0.25f);
  if (mythEnterEff && shownAt) Instantiate(mythEnterEff, shownAt)->SetActive(true);
}

Routine GameView::MythGoToField(Ref<GameMessage> message) {
  // The slot lets go of the card before GoToField gives it a new place, so it no longer refers to
  // a card that has left.
  if (mythPlace) mythPlace->cardddd = nullptr;
  GoToField(message->GetInt("MythCardID"), message->GetInt("FieldIndex"), true);
  if (mythPlace) mythPlace->ChangeState(false, 0.33f);
  co_return;
}

// Works like MythGoToField with the hand as the destination: release the slot, send the card, then
// close the slot over 0.33 s.
Routine GameView::MythGoToHand(Ref<GameMessage> message) {
  if (mythPlace) mythPlace->cardddd = nullptr;
  GoToHand(message->GetInt("MythCardID"), message->GetInt("HandIndex"), true);
  if (mythPlace) mythPlace->ChangeState(false, 0.33f);
  co_return;
}

Routine GameView::AddHand(Ref<GameMessage> message) {
  const Handle<Node> place = Instantiate(handPlacePrefab, handGrid);
  place->SetName(Format("HandPlace{0}", message->Param1));
  // The place learns its index before it wakes.
  SequenceLinks::InitHandPlace(*this, place, message->Param1);
  // Runs after the new place has joined the grid, so that the layout takes it into account.
  UpdateHandGrid();
  co_await Seconds(0.2f);
}

Routine GameView::OnSuperDiscard(Ref<GameMessage> message) {
  SequenceLinks::OnSuperDiscard(*this, message->Param1);
  co_await NextFrame();
}

Routine GameView::OnThreeDiscardTrick(Ref<GameMessage> message) {
  SequenceLinks::OnThreeDiscardTrick(*this);
  co_await Seconds(0.1f);
}

Routine GameView::SwapTriedButFail(Ref<GameMessage> message) {
  const Handle<CardViewer> fieldCard = SequenceLinks::CardOf(*this, message->CardID);
  for (const Handle<CardViewer>& card : {fieldCard, SequenceLinks::CardOf(*this, message->Param1)}) {
    // The tweens stop first; one still running would overwrite the reset to the centre of the
    // card's own place.
    card->OffAllPositionTween();
    card->GetNode()->SetLocalPosition({0, 0, 0});
  }
  // Only the field card shakes. The wait below is shorter than a single 0.15 s shake, so the
  // routine ends while the card still moves.
  Tween::MoveX(fieldCard, 8, 0.15f).Eased(Ease::Shake).Loop(2);
  co_await Seconds(0.1f);
}

Routine GameView::SetNoTrick(Ref<GameMessage> message) {
  if (swapChanceView) {
    swapChanceView->SetMax(0);
    swapChanceView->Set(0);
  }
  co_await Seconds(0.2f);
}

Routine GameView::DropSelectableCards(Ref<GameMessage> message) {
  co_await SequenceLinks::DropSelectableCards(*this, message);
}

Routine GameView::OnPickExtraCard(Ref<GameMessage> message) { co_await SequenceLinks::ChooseExtraCard(*this, message); }

// Here depth is the card's index in the used pile: index 3 gives z = -3 * CARD_Z_GAP and panel
// depth 3 + USED_BASE_DEPTH. The delay is an extra pause before the move, and flipDelay holds back
// the final turn.
Routine GameView::GoToUsedCoroutine(int cardID, int depth, float delay, float str, float flipDelay) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, cardID);
  // A face-down card is turned up first and gets 0.2 s for it; a card already showing its front
  // goes straight on.
  if (!card->showFrontSide) {
    card->FrontFlip(false, 0.3f, 0.1f);
    co_await Seconds(0.2f);
  }
  OffAllCombinationEffect();
  if (delay > 0) co_await Seconds(delay);

  PlaySound("soundField");
  Tween::Scale(card, 1, 0.1f);
  // A random shift, scaled by 15 in x and y, keeps the cards of the pile from lying exactly on top
  // of each other.
  const Vec2 spread = SequenceLinks::RandomInDisc();
  MoveCard(card, usedPos, {15 * spread.x, 15 * spread.y, -CARD_Z_GAP * depth}, depth + USED_BASE_DEPTH, str);

  card->OffAllCombinationEffect();
  card->SetCardInputable(false);
  ClearLeaderSkillText();
  SequenceLinks::OnCardRemoved(*this, cardID);
  HideLeaderMark(card);

  co_await Seconds(0.15f);
  card->SetSortingOrder(depth + USED_BASE_DEPTH);
  // Brings back a card that was faded when it was sent here; for an opaque card nothing changes.
  card->ChangeAlpha(1, 0.1f, true);
  card->BackFlip(15, false, 0.225f, flipDelay);
}

Routine GameView::GoToInsert(int cardID, int depth, bool wait) {
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, cardID);
  // Every card at the insertion point or above it moves one place up.
  for (const auto& [id, other] : cardMap) {
    // The card being inserted is in the map too and may already lie under one of these parents, so
    // it must not shift itself.
    if (!other || other == card) continue;
    const Handle<Node> parent = other->GetNode()->Parent();
    // Cards still waiting at the insertion point count as well, since their indexes belong to the
    // same pile.
    if (parent != deckPos && parent != deckInsertPos) continue;
    const int position = other->panelDepth() - DECK_BASE_DEPTH;
    // Inserting at 2 into cards 0 to 3 moves 2 and 3 to places 3 and 4, leaves 0 and 1 alone and
    // frees place 2. An insertion above the top card moves nothing.
    if (position >= depth) MoveCard(other, parent, DeckPlace(position + 1), position + 1 + DECK_BASE_DEPTH, 10);
  }
  if (previewGrid) {
    const Handle<Node> grid = previewGrid->GetNode();
    grid->SetLocalPosition(grid->LocalPosition() + Vec3{0, 1, -1});
  }
  card->SetSortingOrder(depth + DECK_BASE_DEPTH);
  MoveCard(card, deckInsertPos, DeckPlace(depth), depth + DECK_BASE_DEPTH, 10);
  card->FrontFlip(true, 0.1f, 0);
  co_await Seconds(0.1f);
  Tween::Scale(card, 1, 0.1f);
  SequenceLinks::OnCardRemoved(*this, cardID);
}

Routine GameView::InsertToDeck() {
  // Inactive cards are included, so a hidden card is not left behind at the insertion point.
  List<Handle<CardViewer>> waiting = deckInsertPos->GetAllInChildren<CardViewer>(Search::WithInactive);
  if (waiting.Empty()) co_return;
  waiting.Sort(
      [](const Handle<CardViewer>& a, const Handle<CardViewer>& b) { return a->panelDepth() > b->panelDepth(); });
  // The cards share 0.6 s, but each gets at least 0.1 s: three cards take 0.2 s each, ten take 0.1
  // s each and so 1 s together. The early return above keeps the count from being zero.
  const float interval = std::max(0.6f / waiting.Count(), 0.1f);
  for (const Handle<CardViewer>& card : waiting) {
    if (!card) continue;
    // The list was taken before the waits, so a card may have left by its turn; it then skips the
    // flip and the move.
    if (card->GetNode()->Parent() == deckInsertPos) {
      card->BackFlip(0, false, interval / 2, 0.075f);
      co_await Seconds(interval);
      // A card that the play has meanwhile taken from the insertion point (onto the field, say) stays where it went.
      if (!card) continue;
      if (card->GetNode()->Parent() == deckInsertPos) {
        // It lands where its last move was headed, only on the deck.
        const Handle<Spring> spring = card->GetNode()->Get<Spring>();
        // A card still springing has not arrived, and its current position would fix it short of
        // its place. Without a spring, the current position is the place.
        const Vec3 place = spring ? spring->target : card->GetNode()->LocalPosition();
        MoveCard(card, deckPos, place, card->panelDepth(), 10);
        // The deck pile is drawn smaller than the insertion point: the card takes the pile's size, not its own.
        Tween::Scale(card, 1, 0.1f);
      }
    }
    HideLeaderMark(card);
  }
}
