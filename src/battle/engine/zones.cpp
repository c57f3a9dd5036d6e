// Moving cards between the deck, the hand, the field, the trash and the myth place.

#include "battle/engine/engine_support.h"
#include "data/master/master_skill.h"

using namespace EngineSupport;

namespace {

// EMPTY_ID is ruled out first, since searching for it would find the first free slot and report
// success. The slot is blanked, not removed, so the other cards keep their slot numbers.
bool EmptySlotOf(List<int>& zone, int cardID) {
  const int slot = cardID == EMPTY_ID ? -1 : zone.IndexOf(cardID);
  if (slot >= 0) zone[slot] = EMPTY_ID;
  return slot >= 0;
}

// For a card that goes to the trash without having played.
void BeforeTrashUnplayed(GameMaster& engine, int cardID, const Ref<GameMessage>& parent) {
  // All three timings run without a look at attackedCardId or healedCardId, which UseCard does
  // check.
  for (const SkillTiming timing :
       {SkillTiming("BeforeGoTrash"), SkillTiming("GoTrashWithoutAttack"), SkillTiming("GoTrashWithoutHeal")}) {
    engine.CardSkillActivateWithEC(cardID, timing, parent);
  }
}

// Call this once the card is in the trash. The CardToUsed event is raised even with skills
// switched off; only the card's own two timings depend on the flag.
void AfterTrash(GameMaster& engine, int cardID, bool skillExecutable, const Ref<GameMessage>& parent) {
  engine.OnUserEvent(parent, "CardToUsed");
  if (!skillExecutable) return;
  engine.CardSkillActivateWithEC(cardID, "BeforeAfterGoTrash", parent);
  engine.CardSkillActivateWithEC(cardID, "AfterGoTrash", parent);
}

// Overwrites whatever id the slot holds and does not touch the zone the card came from. Both
// callers take it out of that zone themselves, right after this call.
void PutOnField(GameMaster& engine, int slot, const Ref<CardInfoInBattle>& card, const Ref<GameMessage>& parent) {
  engine.battleStatus->field[slot] = card->ID;
  parent->Add(engine.ScreenMessage(MessageType::PickOne))->Numbers(slot)->Card(card->ID)->SetShown("CardInfo", [&] {
    return engine.ShownCard(card);
  });
}

}  // namespace

// The card keeps its slot until the end, so that its trash skills still find it on the field or in the hand.
Ref<GameMessage> GameMaster::UseCard(const Ref<CardInfoInBattle>& ci, bool skillExecutable) {
  const auto root = NewMessage();
  const int id = ci->ID;
  if (skillExecutable) {
    CardSkillActivateWithEC(id, "BeforeGoTrash", root);
    if (!attackedCardId.Contains(id)) CardSkillActivateWithEC(id, "GoTrashWithoutAttack", root);
    if (!healedCardId.Contains(id)) CardSkillActivateWithEC(id, "GoTrashWithoutHeal", root);
  }
  // The count is read before the card is added, so for a card not yet in the trash it is the index
  // it will get there.
  root->Add(ScreenMessage(MessageType::UseCard))
      ->Card(id)
      ->Numbers(battleStatus->used.Count())
      ->SetShown("CardInfo", [&] { return ShownCard(ci); });
  battleStatus->RemoveDeck(id);
  // The skills above may already have put the card in the trash, and a second entry would make it
  // count twice.
  if (!battleStatus->used.Contains(id)) battleStatus->AddUsed(id);
  AfterTrash(*this, id, skillExecutable, root);
  MakeFieldEmpty(id);
  MakeHandEmpty(id);
  return root;
}

// Runs the skills for a card that did not play, whatever the attacked and healed sets say. Only
// the field is searched for a slot to empty; the deck and the hand stay as they are.
Ref<GameMessage> GameMaster::UseCardSuper(int cardID) {
  const auto root = NewMessage();
  BeforeTrashUnplayed(*this, cardID, root);
  root->Add(*this, MessageType::UseCardSuper)->Card(cardID)->Numbers(battleStatus->used.Count());
  battleStatus->AddUsed(cardID);
  AfterTrash(*this, cardID, true, root);
  MakeFieldEmpty(cardID);
  return root;
}

bool GameMaster::MakeFieldEmpty(int cardID) { return EmptySlotOf(battleStatus->field, cardID); }

bool GameMaster::MakeHandEmpty(int cardID) { return EmptySlotOf(battleStatus->hand, cardID); }

int GameMaster::GetFieldIndex(const Ref<CardInfoInBattle>& ci) const { return battleStatus->field.IndexOf(ci->ID); }

int GameMaster::GetHandIndex(const Ref<CardInfoInBattle>& ci) const { return battleStatus->hand.IndexOf(ci->ID); }

// A slot outside the field counts as empty, so callers need no range check of their own.
bool GameMaster::IsFieldEmpty(int slot) const { return battleStatus->field.GetOr(slot, EMPTY_ID) == EMPTY_ID; }

// Takes the id out of all five places and leaves the card itself with the user. That is why
// KillCard can still look it up afterwards, and InsertIntoDeck can put it back in.
void GameMaster::RemoveCard(int cardID) {
  MakeFieldEmpty(cardID);
  MakeHandEmpty(cardID);
  battleStatus->RemoveDeck(cardID);
  battleStatus->used.Remove(cardID);
  if (battleStatus->myth == cardID) battleStatus->myth = EMPTY_ID;
}

Ref<GameMessage> GameMaster::KillCard(int cardID, const Ref<Skill>& skill) {
  RemoveCard(cardID);
  // The zones were cleared first, so none of them is left with the id of a destroyed card. The
  // card must exist when this is called, because the lookup is dereferenced.
  battleStatus->User->DestroyCard(*GetBCB(cardID));
  const auto message = NewMessage(MessageType::DestroyCard)->Card(cardID);
  if (skill) message->Show("CusedSkill", skill);
  return message;
}

Ref<GameMessage> GameMaster::StayField(const Ref<CardInfoInBattle>& ci, int slot) {
  return NewMessage(MessageType::Stay)->Numbers(slot)->Card(ci->ID)->SetShown("CardInfo", [&] {
    return ShownCard(ci);
  });
}

Ref<GameMessage> GameMaster::AllDeckToTrash() { return DeckToTrash(battleStatus->deck.Count()); }

Ref<GameMessage> GameMaster::DeckToTrash() {
  // The end of the list is the top of the deck. An empty deck gives null.
  return battleStatus->deck.Empty() ? nullptr : DeckToTrash(GetBCB(battleStatus->deck.Last()));
}

Ref<GameMessage> GameMaster::DeckToTrash(int count) {
  const auto root = NewMessage();
  // The number is fixed before the first card moves: asking for 5 from a deck of 3 makes 3 rounds,
  // and cards a skill adds meanwhile do not lengthen the loop. A negative count moves nothing.
  for (int left = std::min(count, battleStatus->deck.Count()); left > 0; --left) root->Add(DeckToTrash());
  return root;
}

Ref<GameMessage> GameMaster::DeckToTrash(const Ref<CardInfoInBattle>& cib) {
  // A card that can take the myth place goes there instead of to the trash. The empty text and -1
  // stand for no field slot, where PickOneFromDeck passes one.
  if (CanUseMythPlace(cib)) return PickMythCard(cib, "", -1);
  const auto message = NewMessage(MessageType::DeckToTrash)->Card(cib->ID)->Numbers(battleStatus->used.Count());
  // The OnApplied and before-trash skills run while the card is still in the deck. It changes
  // zones only after them, and AfterTrash then finds it in the trash.
  FromDeckProcess(message, cib);
  BeforeTrashUnplayed(*this, cib->ID, message);
  battleStatus->RemoveDeck(cib->ID);
  battleStatus->AddUsed(cib->ID);
  AfterTrash(*this, cib->ID, true, message);
  return message;
}

bool GameMaster::CanUseMythPlace(const Ref<CardInfoInBattle>& cib) const {
  // Asked of every card dealt, and nearly none holds the skill: its slots are asked only when the card's gathered
  // slots say it may. Each slot's row is read where the table holds it, without a counted reference to a row that every
  // thread shares.
  if (!cib->MayTakeMythPlace()) return false;
  const auto& rows = MasterTable::Instance().MasterSkill;
  const auto slot =
      cib->SkillMetaDatas.Find([&rows](const auto& s) { return rows[s->MasterSkillID]->CardMagic == "UseMythPlace"; });
  // The skill must be above level 0 and the myth place free, so a second such card is handled like
  // any other while one waits there.
  return slot && slot->Level > 0 && battleStatus->myth == EMPTY_ID;
}

// For a card that has just left the deck or is about to. Its own skills come first, then those of
// the other cards in the field and hand, then the user event. onAppliedCardID names the card for
// the length of this call and is emptied at the end, so later skills do not take it for newly
// dealt.
void GameMaster::FromDeckProcess(const Ref<GameMessage>& parent, const Ref<CardInfoInBattle>& ci) {
  AddToSet(onAppliedCardID, ci->ID);
  onAppliedCardID.Sort();
  CardSkillActivateWithEC(ci->ID, "OnApplied", parent);
  // Asked first so that the list of other cards is built only when one of them has a skill for
  // this moment.
  if (AnyCardDueAt("OnOtherCardApplied")) {
    CardsSkillActivate(Without(FieldAndHand(), ci->ID), "OnOtherCardApplied", parent);
  }
  OnUserEvent(parent, "OnApplied");
  onAppliedCardID.Clear();
}

// The counterpart of FromDeckProcess for a card from the trash. It keeps no set of ids and raises
// no user event.
void GameMaster::TrashToFieldProcess(int cardID, const Ref<GameMessage>& parent) {
  CardSkillActivate(cardID, "OnTrashToField", parent);
  if (AnyCardDueAt("OnOtherCardTrashToField")) {
    CardsSkillActivate(Without(FieldAndHand(), cardID), "OnOtherCardTrashToField", parent);
  }
}

void GameMaster::TrashToDeck(const Ref<Skill>& skill, const Ref<GameMessage>& parent) {
  if (battleStatus->used.Empty()) return;
  const List<int> targets = GetTargetCards(battleStatus, skill);
  const int count = ToInt32(skill->GetParam1(battleStatus));
  // The ids are gathered before any card moves, since each move shortens the trash. With 4, 8, 15,
  // 16 in the trash, targets 4, 15 and 16 and a count of 2, card 16 goes first and then 15.
  List<int> mostRecentFirst = battleStatus->used.Where([&](int id) { return targets.Contains(id); });
  mostRecentFirst.Reverse();
  for (int id : mostRecentFirst.Take(count)) parent->Add(TrashToDeck(GetBCB(id)));
}

Ref<GameMessage> GameMaster::TrashToDeck(const Ref<CardInfoInBattle>& card) {
  if (battleStatus->used.Empty()) return nullptr;
  // Without a card given, the newest one in the trash is taken. The overload with a count relies
  // on this and passes an empty Ref each round.
  const auto moved = card ? card : GetBCB(battleStatus->used.Last());
  const auto message = NewMessage(MessageType::TrashToDeck)->Card(moved->ID);
  message->Add(InsertIntoDeck(moved, false));
  battleStatus->used.Remove(moved->ID);
  return message;
}

Ref<GameMessage> GameMaster::TrashToDeck(int count) {
  const auto root = NewMessage();
  for (int left = std::min(count, battleStatus->used.Count()); left > 0; --left) {
    root->Add(TrashToDeck(Ref<CardInfoInBattle>()));
  }
  return root;
}

// A random place lies below the face-up cards and the two next to them. It is drawn even for an empty deck.
Ref<GameMessage> GameMaster::InsertIntoDeck(const Ref<CardInfoInBattle>& ci, bool toTop) {
  // Removing the card first keeps it from standing in two zones, and the count below must not
  // include it if it came from the deck.
  RemoveCard(ci->ID);
  const int count = battleStatus->deck.Count();
  // Places count from the bottom, so `count` is the top. With 10 cards, 2 of them face up, the
  // upper bound passed for the random place is 7.
  const int position = toTop ? count : RandomRange(0, count - battleStatus->deckFlipped.Count() - 1);
  battleStatus->InsertDeck(position, ci->ID);
  return NewMessage(MessageType::Recycle)->Numbers(position)->Card(ci->ID)->SetShown("CardInfo", [&] {
    return ShownCard(ci);
  });
}

bool GameMaster::PickOneFromUsed(int fieldSlot, int fromTop, const Ref<GameMessage>& parent) {
  List<int>& used = battleStatus->used;
  if (!battleStatus->field.HasIndex(fieldSlot) || fromTop < 1 || fromTop > used.Count()) return false;
  // fromTop counts from 1 at the newest card: in a trash of 5, fromTop 2 takes index 3. The check
  // above refuses anything outside the trash before a change is made.
  const int id = used[used.Count() - fromTop];
  PutOnField(*this, fieldSlot, GetBCB(id), parent);
  // The id leaves the trash before the skills run, so they find the card on the field only.
  used.Remove(id);
  TrashToFieldProcess(id, parent);
  return true;
}

bool GameMaster::PickOneFromDeck(int fieldSlot, int deckIndex, const Ref<GameMessage>& parent) {
  if (!battleStatus->field.HasIndex(fieldSlot) || !battleStatus->deck.HasIndex(deckIndex)) return false;
  const auto card = GetBCB(battleStatus->deck[deckIndex]);
  if (CanUseMythPlace(card)) {
    // The card goes to the myth place and this function leaves the field slot alone, yet the pick
    // still counts as done.
    parent->Add(PickMythCard(card, "Field", fieldSlot));
    return true;
  }
  PutOnField(*this, fieldSlot, card, parent);
  // Here the card has already left the deck for the field when FromDeckProcess runs, unlike in
  // DeckToTrash.
  battleStatus->RemoveDeck(card->ID);
  FromDeckProcess(parent, card);
  return true;
}

// Swaps the two ids with no skill, event or message. Both slots must exist.
void GameMaster::testfunc(int handSlot, int fieldSlot) {
  std::swap(battleStatus->hand[handSlot], battleStatus->field[fieldSlot]);
}
