// The verbs that rearrange the board: swaps, discards, and the tricks that cost swap chances.

#include "battle/engine/engine_support.h"

using namespace EngineSupport;

namespace {

// None for an empty slot and for an index outside the zone.
Ref<CardInfoInBattle> CardAt(const GameMaster& engine, const List<int>& zone, int slot) {
  return engine.GetBCB(zone.GetOr(slot, EMPTY_ID));
}

// The tricks test this before they change anything, so a refused trick returns null with nothing
// paid.
bool CanPlayTrick(const GameMaster& engine) { return engine.IsUserAlive() && engine.battleStatus->CanUseSwapChance(); }

Ref<GameMessage> PayTrick(GameMaster& engine) {
  // The cost is read once, before the subtraction, so the message carries both the chances left
  // and the price. Nothing here checks the balance: callers must have passed CanPlayTrick.
  const int cost = engine.battleStatus->GetUseSwapChanceUseage();
  engine.User()->CurrentSwapChance -= cost;
  return engine.NewMessage(MessageType::UseSwapChance)->Numbers(engine.User()->CurrentSwapChance, cost);
}

void AnnounceTrick(GameMaster& engine, const Ref<GameMessage>& trick) {
  engine.OnUserEvent(trick, "UseSwapChance");
  engine.CardsSkillActivate(engine.FieldAndHand(), "UseSwapChance", trick);
}

// The slot is tested twice because OnGiveField may leave it empty; only then does DiscardChain
// take over.
void RefillDiscardedSlot(GameMaster& engine, int slot, const Ref<GameMessage>& parent) {
  if (engine.IsFieldEmpty(slot)) engine.OnGiveField(slot, parent);
  if (engine.IsFieldEmpty(slot)) engine.DiscardChain(slot, parent);
}

// Only the indexes are checked, not what they hold, so an empty slot can be swapped too. The ids
// are read after the swap: with zone [7, 9] and slots 0 and 1, "FieldCardID" is 9 and "HandCardID"
// is 7, whichever zone was passed.
Ref<GameMessage> SwapWithin(GameMaster& engine, List<int>& zone, const Ref<UserAction>& act, MessageType type) {
  const int first = act->Param1;
  const int second = act->Param2;
  if (!engine.IsUserAlive() || first == second || !zone.HasIndex(first) || !zone.HasIndex(second)) return nullptr;
  std::swap(zone[first], zone[second]);
  return engine.NewMessage(type)
      ->Numbers(first, second)
      ->Set("FieldCardID", zone[first])
      ->Set("HandCardID", zone[second]);
}

}  // namespace

Ref<GameMessage> GameMaster::Discard(const Ref<UserAction>& act) {
  const int slot = act->Param1;
  const auto card = CardAt(*this, battleStatus->field, slot);
  if (!card) return nullptr;

  const auto root = NewMessage();
  // Set before the first skill runs and cleared on the way out, so that everything in between sees
  // this card as the leader.
  currentLeaderCardID = card->ID;
  CardSkillActivate(card->ID, "BeforeDiscard", root);
  // Read after the "BeforeDiscard" skills have run and before the card is used. A free discard
  // gives no mana here and does not end the turn.
  const bool isFree = card->HasSkill("FreeDiscard");
  BlockUserInput(root);
  root->Add(UseCard(card, true));
  if (!isFree) AddMana(root, card->ID, NO_SOURCE, 0);

  RefillDiscardedSlot(*this, slot, root);
  // The played slot had its refill above; this sweep covers slots that are still empty or were
  // emptied meanwhile.
  for (int other = 0; other < FIELD_SIZE; ++other) {
    if (IsFieldEmpty(other)) DiscardChain(other, root);
  }
  // Comes last, so the monsters act against the refilled field.
  if (!isFree) root->Add(ProceedTurn(false));
  currentLeaderCardID = EMPTY_ID;
  return root;
}

Ref<GameMessage> GameMaster::SwapCard(const Ref<UserAction>& act) {
  const int fieldSlot = act->Param1;
  const int handSlot = act->Param2;
  const auto fieldCard = CardAt(*this, battleStatus->field, fieldSlot);
  const auto handCard = CardAt(*this, battleStatus->hand, handSlot);
  if (!IsUserAlive() || !fieldCard || !handCard) return nullptr;

  const auto root = NewMessage();
  // A refused swap is answered with a message naming both cards, not with null, and leaves the
  // slots alone.
  if (!fieldCard->OkayToBeInHand || fieldCard->HasSkill("HeavyCard")) {
    root->Add(*this, MessageType::SwapTriedButFail)->Card(fieldCard->ID)->Numbers(handCard->ID);
    return root;
  }
  root->Type = MessageType::SwapCard;
  root->Numbers(fieldSlot, handSlot)->Set("FieldCardID", fieldCard->ID)->Set("HandCardID", handCard->ID);
  testfunc(handSlot, fieldSlot);

  // ExtraBool says that the field card was the one dragged. Only the dragged card's "SpeedSwap"
  // keeps the monsters from reacting.
  const auto dragged = act->ExtraBool ? fieldCard : handCard;
  if (!dragged->HasSkill("SpeedSwap")) RaiseOnUntreatedMonsters(*this, MonsterEvent::UserCardSwap, root);
  // ProceedTurn deals with the player's death itself, so UserDie is added only where no turn is
  // played.
  if (battleStatus->DungeonInfo->oldSchool) {
    root->Add(ProceedTurn(false));
  } else if (!IsUserAlive()) {
    root->Add(UserDie());
  }
  return root;
}

Ref<GameMessage> GameMaster::SwapCardInField(const Ref<UserAction>& act) {
  return SwapWithin(*this, battleStatus->field, act, MessageType::SwapCardInField);
}

Ref<GameMessage> GameMaster::SwapCardInHand(const Ref<UserAction>& act) {
  return SwapWithin(*this, battleStatus->hand, act, MessageType::SwapCardInHand);
}

Ref<GameMessage> GameMaster::SuperSwap(const Ref<UserAction>& act) {
  // The parameters come hand slot first, the reverse of SwapCard.
  const int handSlot = act->Param1;
  const int fieldSlot = act->Param2;
  if (!CardAt(*this, battleStatus->hand, handSlot) || !CardAt(*this, battleStatus->field, fieldSlot)) return nullptr;
  if (!CanPlayTrick(*this)) return nullptr;

  const auto root = NewMessage(MessageType::SuperSwapCard);
  BlockUserInput(root);
  // The price is paid and announced before testfunc runs, so the skills it sets off come first.
  // The ids below are read from the slots afterwards, whereas SwapCard notes them beforehand.
  AnnounceTrick(*this, root->Add(PayTrick(*this)));
  testfunc(handSlot, fieldSlot);
  return root->Numbers(fieldSlot, handSlot)
      ->Set("FieldCardID", battleStatus->field[fieldSlot])
      ->Set("HandCardID", battleStatus->hand[handSlot]);
}

Ref<GameMessage> GameMaster::SuperDiscard(const Ref<UserAction>& act) {
  const int slot = act->Param1;
  const auto card = CardAt(*this, battleStatus->field, slot);
  if (!card || !CanPlayTrick(*this)) return nullptr;

  const auto root = NewMessage(MessageType::OnSuperDiscard)->Numbers(slot);
  BlockUserInput(root);
  const auto trick = root->Add(PayTrick(*this));
  currentLeaderCardID = card->ID;
  trick->Add(UseCardSuper(card->ID));
  // Announced after the card is used but before its slot is refilled. Unlike Discard, this path
  // calls neither AddMana nor ProceedTurn.
  AnnounceTrick(*this, trick);
  RefillDiscardedSlot(*this, slot, trick);
  trick->Add(GiveField());
  currentLeaderCardID = EMPTY_ID;
  return root;
}

Ref<GameMessage> GameMaster::ThreeDiscardTrick(const Ref<UserAction>&) {
  if (!CanPlayTrick(*this)) return nullptr;

  const auto root = NewMessage(MessageType::OnThreeDiscardTrick);
  BlockUserInput(root);
  const auto trick = root->Add(PayTrick(*this));
  for (int id : battleStatus->field) {
    if (id != EMPTY_ID) trick->Add(UseCardSuper(id));
  }
  // The skills answer once for the whole trick, after the last card is used and before GiveField,
  // not once per card.
  AnnounceTrick(*this, trick);
  trick->Add(GiveField());
  return root;
}

Ref<GameMessage> GameMaster::FlipTop(const Ref<UserAction>&) {
  if (battleStatus->deck.Empty() || !CanPlayTrick(*this)) return nullptr;

  const auto root = NewMessage(MessageType::FlipTop);
  const auto trick = root->Add(PayTrick(*this));
  BlockUserInput(trick, true);
  AnnounceTrick(*this, trick);

  int depth = 3;
  // The largest FarSee value wins; they do not add up, and one below 3 changes nothing. With a
  // value of 5 and 4 cards left, 4 are flipped.
  for (const auto& buff : BuffsOfType(BuffType::FarSee)) depth = std::max(depth, ToInt32(buff->value));
  const List<int>& deck = battleStatus->deck;
  depth = std::min(depth, deck.Count());
  // The top of the deck is the end of the list: 10 cards at depth 3 give indexes 7 to 9.
  const List<int> flipped = deck.GetRange(deck.Count() - depth, depth);
  battleStatus->deckFlipped = flipped;
  // The card infos follow the order of cardinfos, not that of "DeckFlipped", so match them by ID.
  return root->Set("DeckFlipped", flipped)->Set("FlippedCardInfos", User()->cardinfos.Where([&](const auto& card) {
    return flipped.Contains(card->ID);
  }));
}
