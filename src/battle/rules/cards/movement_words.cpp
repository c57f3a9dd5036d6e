/*
 * Moves cards between the field, the hand, the deck and the used pile. The table at the end ties
 * each word to a function that handles one target card per call. Most functions check where the
 * card is and leave the move to the game master, whose messages end up under the step's parent.
 * Only the two words for the ends of the deck edit the deck themselves, and they can skip a
 * target.
 */
#include "battle/rules/cards/card_magic.h"

namespace {

constexpr int kMythTier = 4;

// Moves only the last P1 targets. A card that was in the deck already is reordered without a message.
template <bool toTop>
WordResult GoToEndOfDeck(const CardMagicStep& step) {
  // With five targets and a P1 of 2, indexes 0 to 2 are skipped and 3 and 4 move. A P1 of five or
  // more moves them all.
  if (step.targetCount - step.P1() > step.targetIndex) return WordResult::Skipped;
  const auto state = step.State();
  const int cardID = step.target->ID;
  // Must be read before RemoveCard takes the card out of the deck.
  const bool wasInDeck = state->deck.Contains(cardID);
  step.master.RemoveCard(cardID);
  if (toTop) {
    state->AddDeck(cardID);
  } else {
    state->InsertDeck(0, cardID);
  }
  if (!wasInDeck) {
    step.Report(MessageType::Recycle)->Numbers(toTop ? state->deck.IndexOf(cardID) : 0)->Show("CardInfo", step.target);
  }
  return WordResult::Done;
}

void GoToDeck(const CardMagicStep& step) { step.parent->Add(step.master.InsertIntoDeck(step.target, false)); }

void GoToUsed(const CardMagicStep& step) { step.parent->Add(step.master.UseCard(step.target, true)); }

void Discard(const CardMagicStep& step) {
  if (step.master.FieldAndHand().Contains(step.target->ID)) GoToUsed(step);
}

void Destroy(const CardMagicStep& step) {
  if (step.TargetIsInBattle()) step.parent->Add(step.master.KillCard(step.target->ID, step.skill));
}

// Both conditions are checked anew for each target, since an earlier one may have filled the last
// empty slot.
void FindInDeck(const CardMagicStep& step) {
  const int slot = step.State()->field.IndexOf(EMPTY_ID);
  if (slot >= 0 && step.State()->deck.Contains(step.target->ID))
    step.parent->Add(step.master.PickOne(slot, step.target->ID));
}

void NextFromUsed(const CardMagicStep& step) {
  step.master.PickOneFromUsed(step.master.GetFieldIndex(step.target), 2, step.parent);
}

void RandomFromUsed(const CardMagicStep& step) {
  // Always draws, even for an empty pile: replays count on it.
  const int fromTop = step.master.RandomRange(2, step.State()->used.Count() + 1);
  // The card goes to the target's field slot, as in NextFromUsed, which always asks for position
  // 2.
  step.master.PickOneFromUsed(step.master.GetFieldIndex(step.target), fromTop, step.parent);
}

void StrongestFromDeck(const CardMagicStep& step) {
  const bool exceptMyth = step.WordHas("ExceptMyth");
  // Empty until a card qualifies, so even an attack of 0 can win. The strict comparison keeps the
  // first of equals, and if no card qualifies nothing moves.
  std::optional<double> best;
  int bestID = EMPTY_ID;
  for (const auto& card : EngineSupport::CardsOf(step.master, step.State()->deck)) {
    if (exceptMyth && card->Tier >= kMythTier) continue;
    if (const double attack = card->GetAtk(step.State()); !best || attack > *best) {
      best = attack;
      bestID = card->ID;
    }
  }
  if (best)
    step.master.PickOneFromDeck(step.master.GetFieldIndex(step.target), step.State()->deck.IndexOf(bestID),
                                step.parent);
}

}  // namespace

CardMagicWords MovementWords() {
  return {
      {"GoToTopOfDeck", GoToEndOfDeck<true>},
      {"GoToBottomOfDeck", GoToEndOfDeck<false>},
      {"GoToDeck", Always<GoToDeck>},
      {"GoToUsed", Always<GoToUsed>},
      {"Discard", Always<Discard>},
      {"DestroyCard", Always<Destroy>},
      {"FindCardInDeck", Always<FindInDeck>},
      {"NextCardFromUsed", Always<NextFromUsed>},
      {"RandomCardFromUsed", Always<RandomFromUsed>},
      {"MaxAtkCardFromDeck", Always<StrongestFromDeck>},
      {"MaxAtkCardFromDeckExceptMyth", Always<StrongestFromDeck>},
  };
}
