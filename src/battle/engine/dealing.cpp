// Filling the field and the hand from the deck, and shuffling.

#include "battle/engine/engine_support.h"

using namespace EngineSupport;

namespace {

bool StaysInTrash(const Ref<CardInfoInBattle>& card) { return card && card->HasSkill("StayInUsed"); }

// Whether dealing on, through a shuffle if need be, can bring up a card that passes the test.
template <class Test>
bool CanDeal(const GameMaster& engine, Test fits) {
  // Looks only, and moves no card. The dealing loops lean on it to stop: when nothing in the deck
  // or trash can come, they leave the slot empty instead of trying forever.
  const auto state = engine.battleStatus;
  const auto comes = [&](int id, bool fromTrash) {
    const auto card = engine.GetBCB(id);
    return card && fits(card) && !(fromTrash && (card->Destroyed || StaysInTrash(card)));
  };
  return state->deck.Any([&](int id) { return comes(id, false); }) ||
         state->used.Any([&](int id) { return comes(id, true); });
}

bool CanDealToField(const GameMaster& engine) {
  return CanDeal(engine, [](const auto&) { return true; });
}

bool CanDealToHand(const GameMaster& engine) {
  // Narrower than the field's test, because PickHandCard uses up any other card at once and deals
  // on. With only such cards left, the hand would never fill.
  return CanDeal(engine, [&](const auto& card) { return card->OkayToBeInHand || engine.CanUseMythPlace(card); });
}

// A deck that has run out is shuffled again even when the trash gives it nothing: the shuffle still grants its swap
// chances and wakes the monsters. Only the dealing and the repetition wait for a card that can come.
void ShuffleWhenDeckIsOut(GameMaster& engine, const Ref<GameMessage>& parent) {
  if (engine.battleStatus->deck.Empty()) parent->Add(engine.Shuffle(true));
}

void DealToHand(GameMaster& engine, int slot, const Ref<GameMessage>& parent) {
  ShuffleWhenDeckIsOut(engine, parent);
  // The slot is read after the shuffle, whose skills may have filled it.
  const bool isOpen = engine.battleStatus->hand[slot] == EMPTY_ID;
  if (isOpen && !engine.battleStatus->deck.Empty() && CanDealToHand(engine)) parent->Add(engine.PickHandCard(slot));
}

// Called once the card has its slot and before its message is built, so the card is shown without
// these skills.
void EndSkillsAwaitingAppearance(const Ref<CardInfoInBattle>& card) {
  DropSkills(card, [](const auto& skill) { return skill->whileNextAppear; });
}

// Scripted battles name trash positions; the first one ends on top.
void StackScriptedCards(BattleSnapShot& state) {
  if (state.deckOrderOverride.Empty()) return;
  // Positions count in the trash as it stands, so nothing is removed from it until all are
  // stacked. With trash 7, 8, 9 and an order of 2, 0, card 7 goes on first and then 9, which is
  // dealt first.
  for (int i = state.deckOrderOverride.Count() - 1; i >= 0; --i) state.AddDeck(state.used[state.deckOrderOverride[i]]);
  for (int id : state.deck) state.used.Remove(id);
  // The script serves one shuffle; later ones are random.
  state.deckOrderOverride.Clear();
}

void ShuffleTrashUnderDeck(BattleSnapShot& state) {
  List<int> pool = state.used.Where([&](int id) { return !StaysInTrash(state.GetBCB(id)); });
  while (!pool.Empty()) {
    const int id = state.PickRandom(pool);
    // Dealing takes the last card, so index 0 is the bottom. Cards already in the deck, scripted
    // ones included, are dealt before these.
    state.InsertDeck(0, id);
    state.used.Remove(id);
    pool.Remove(id);
  }
}

}  // namespace

Ref<GameMessage> GameMaster::GiveField() {
  const DepthGuard guard(*this);
  // Mostly every slot is taken, and nothing is dealt: an empty step, which no rule reads.
  bool anyEmpty = battleStatus->field.Contains(EMPTY_ID);
  for (int slot = 0; slot < FIELD_SIZE && !anyEmpty; ++slot) anyEmpty = IsFieldEmpty(slot);
  if (!anyEmpty) return ScreenMessage(MessageType::General);
  const auto root = NewMessage();
  for (int slot = 0; slot < FIELD_SIZE; ++slot) {
    if (IsFieldEmpty(slot)) OnGiveField(slot, root);
  }
  // An arriving card's skill may have emptied an earlier slot.
  if (battleStatus->field.Contains(EMPTY_ID) && CanDealToField(*this)) root->Add(GiveField());
  return root;
}

void GameMaster::OnGiveField(int slot, const Ref<GameMessage>& parent) {
  const DepthGuard guard(*this);
  ShuffleWhenDeckIsOut(*this, parent);
  if (AnyCardDueAt("OnGiveField")) CardsSkillActivate(FieldAndHand(), "OnGiveField", parent);
  // Asked again, since the shuffle or the skills just run may have filled the slot.
  if (IsFieldEmpty(slot)) parent->Add(PickOne(slot));
}

Ref<GameMessage> GameMaster::PickOne(int slot) {
  return battleStatus->deck.Empty() ? nullptr : PickOne(slot, battleStatus->deck.Last());
}

Ref<GameMessage> GameMaster::PickOne(int slot, int cardID) {
  const auto card = GetBCB(cardID);
  // A myth card takes its own place, not the slot, and PickMythCard deals the slot another card.
  if (CanUseMythPlace(card)) return PickMythCard(card, "Field", slot);

  // The card is in its slot before FromDeckProcess, so whatever runs there finds it on the field.
  battleStatus->field[slot] = cardID;
  EndSkillsAwaitingAppearance(card);
  const auto message = NewMessage(MessageType::PickOne)->Numbers(slot, cardID)->Card(cardID);
  message->SetShown("CardInfo", [&] { return ShownCard(card); });
  battleStatus->RemoveDeck(cardID);
  FromDeckProcess(message, card);
  if (IsFieldEmpty(slot)) OnGiveField(slot, message);
  return message;
}

Ref<GameMessage> GameMaster::GiveHand() {
  const DepthGuard guard(*this);
  // Mostly the hand is full, and nothing is dealt: an empty step, which no rule reads.
  if (!battleStatus->hand.Contains(EMPTY_ID)) return ScreenMessage(MessageType::General);
  const auto root = NewMessage();
  // The count is read anew each time round, so a hand that changes size during the dealing is
  // still walked to its end.
  for (int slot = 0; slot < battleStatus->hand.Count(); ++slot) {
    if (battleStatus->hand[slot] == EMPTY_ID) DealToHand(*this, slot, root);
  }
  if (battleStatus->hand.Contains(EMPTY_ID) && CanDealToHand(*this)) root->Add(GiveHand());
  return root;
}

Ref<GameMessage> GameMaster::PickHandCard(int slot) {
  if (battleStatus->deck.Empty()) return nullptr;
  const DepthGuard guard(*this);
  const auto card = GetBCB(battleStatus->deck.Last());
  battleStatus->RemoveDeck(card->ID);
  if (CanUseMythPlace(card)) return PickMythCard(card, "Hand", slot);

  battleStatus->hand[slot] = card->ID;
  EndSkillsAwaitingAppearance(card);
  const auto message = NewMessage(MessageType::PickHand)->Numbers(slot)->Card(card->ID)->SetShown("CardInfo", [&] {
    return ShownCard(card);
  });
  FromDeckProcess(message, card);

  // Read again from the slot, because FromDeckProcess may have removed or replaced the dealt card.
  const auto held = GetBCB(battleStatus->hand[slot]);
  if (held && held->OkayToBeInHand) return message;
  // A card that can't stay in the hand is used at once, and the slot is dealt another. DealToHand
  // does nothing if the use has already filled it.
  if (held) message->Add(UseCard(held, false));
  DealToHand(*this, slot, message);
  return message;
}

Ref<GameMessage> GameMaster::PickMythCard(const Ref<CardInfoInBattle>& cib, std::string_view originTarget,
                                          int targetIndex) {
  battleStatus->AppearedMyth = true;
  const auto message =
      NewMessage(MessageType::PickMyth)->Card(cib->ID)->SetShown("CardInfo", [&] { return ShownCard(cib); });
  // Filled before the slot is dealt again, so CanUseMythPlace judges the next card with this one
  // in place.
  battleStatus->myth = cib->ID;
  battleStatus->RemoveDeck(cib->ID);
  FromDeckProcess(message, cib);
  if (originTarget == "Field") OnGiveField(targetIndex, message);
  if (originTarget == "Hand") DealToHand(*this, targetIndex, message);
  return message;
}

// Uses the card in the slot, then deals until one stays. The break comes after the dealing, so
// even with no card to come the slot gets one try, and an empty deck its shuffle.
void GameMaster::DiscardChain(int slot, const Ref<GameMessage>& parent) {
  if (!IsFieldEmpty(slot)) parent->Add(UseCard(GetBCB(battleStatus->field[slot]), true));
  for (int round = 0; IsFieldEmpty(slot); ++round) {
    CheckRound(round);
    OnGiveField(slot, parent);
    if (!CanDealToField(*this)) break;
  }
}

Ref<GameMessage> GameMaster::Shuffle(bool activateMonSkill) {
  const auto root = NewMessage();
  const auto state = battleStatus;
  // The skills get a copy of the list, since they may move cards out of the trash while it is
  // walked.
  if (!state->FirstShuffled) ActivateEach(*this, List<int>(state->used), "FirstBeforeShuffle", root);

  const auto shuffle = root->Add(*this, MessageType::Shuffle);
  const auto user = User();
  // Stops at the player's maximum: with 4 of 5 chances and a count of 3, one is granted and one
  // message sent.
  for (int i = 0; i < MasterTable::Const()->ShuffleTrickCnt && user->CurrentSwapChance < user->MaxSwapChance; ++i) {
    user->CurrentSwapChance += 1;
    shuffle->Add(CreateUpdateSwapChanceMsg());
  }
  OnUserEvent(shuffle, "OnShuffle");

  // Must come before the random part, which empties the trash that the scripted positions refer
  // to.
  StackScriptedCards(*state);
  ShuffleTrashUnderDeck(*state);
  if (!state->FirstShuffled) {
    ActivateEach(*this, List<int>(state->deck), "OnFirstShuffle", shuffle);
    state->FirstShuffled = true;
  }
  shuffle->Set("deck", state->deck);
  RunUserSkills(*this, "OnShuffle", shuffle);
  if (activateMonSkill) RaiseOnUntreatedMonsters(*this, MonsterEvent::UserCardShuffle, shuffle);
  return root;
}

// Unlike Shuffle, this takes every card from the field, hand, myth place, deck and trash, even
// those with StayInUsed, and grants no swap chances itself.
Ref<GameMessage> GameMaster::ShuffleAll() {
  const auto message = NewMessage(MessageType::Shuffle);
  const auto state = battleStatus;
  // Without the filter, the marks of empty slots would be shuffled into the deck as cards.
  List<int> cards = Without(FieldAndHand(), EMPTY_ID);
  std::ranges::fill(state->field.Items(), EMPTY_ID);
  std::ranges::fill(state->hand.Items(), EMPTY_ID);
  if (state->myth != EMPTY_ID) {
    message->Set("OldMythCardID", state->myth);
    cards.Add(std::exchange(state->myth, EMPTY_ID));
  }
  // Taking the lists leaves both empty, so the deck is rebuilt below with no card in it twice.
  cards.AddRange(std::exchange(state->deck, {}));
  cards.AddRange(std::exchange(state->used, {}));
  state->deckFlipped.Clear();

  ShuffleList(cards);
  for (int id : cards) state->AddDeck(id);
  // Recorded before the dealing below, which draws from this deck.
  message->Set("deck", state->deck)->Set("Delay", 0.5f);
  message->Add(GiveField());
  message->Add(GiveHand());
  return message;
}
