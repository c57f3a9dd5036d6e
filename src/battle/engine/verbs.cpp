// The verbs that start, resume and end a battle, the attack, and the rarer inputs.

#include "battle/engine/engine_support.h"
#include "battle/engine/in_game_popup_box.h"

using namespace EngineSupport;

namespace {

// The combinations of every attack so far, as the screen reads them: each combination is the battle's own record, as
// any list of records made a Value holds it. Made element by element, without the walk of the list's description,
// which the history's length makes dearer at every attack.
Value ComboHistoryValue(const List<List<Ref<CardCombinationInfo>>>& history) {
  List<Value> attacks;
  attacks.Reserve(history.Count());
  for (const List<Ref<CardCombinationInfo>>& combos : history.Items()) {
    List<Value> shown;
    shown.Reserve(combos.Count());
    for (const Ref<CardCombinationInfo>& combo : combos.Items()) shown.Add(Value(combo.Owner()));
    attacks.Add(Value(std::move(shown)));
  }
  return Value(std::move(attacks));
}

// BeforeHeal runs for the whole field first. After that each slot finishes its own skills and
// heals before the next slot begins, so a card on the left can affect those that follow.
void HealWithFieldCards(GameMaster& engine, const Ref<GameMessage>& root) {
  ActivateEach(engine, engine.battleStatus->field, "BeforeHeal", root);
  for (int slot = 0; slot < FIELD_SIZE; ++slot) {
    engine.CardSkillActivate(engine.battleStatus->field[slot], "BeforeCardHeal", root);
    // This is asked after BeforeCardHeal, since that skill may have killed the player or emptied
    // the slot. The card is read from the slot afterwards for the same reason.
    if (!engine.IsUserAlive() || engine.User()->Dead || engine.IsFieldEmpty(slot)) continue;
    const auto card = engine.GetBCB(engine.battleStatus->field[slot]);
    // The number of heals is asked again every round, so an OnCardHeal skill can lengthen or
    // shorten the loop while it runs.
    for (int heals = 0; heals < card->GetRcvCnt(engine.battleStatus); ++heals) {
      CheckRound(heals);
      engine.CardSkillActivate(engine.battleStatus->field[slot], "OnCardHeal", root);
      // A card marked noHeal still runs its OnCardHeal skills, but as Heal is not called for it
      // here, this step does not put it in healedCardId.
      if (!card->noHeal()) root->Add(engine.Heal(card, 0, false));
    }
  }
}

// The first matching skill decides and the rest are ignored: a card with both ToDeckAfterAttack
// and Stay goes to the deck. Cards in bound slots are left where they are.
void ClearFieldAfterAttack(GameMaster& engine, const Ref<GameMessage>& root) {
  for (int slot = 0; slot < FIELD_SIZE; ++slot) {
    if (engine.IsFieldEmpty(slot) || engine.CheckBoundSlot(slot)) continue;
    const auto card = engine.GetBCB(engine.battleStatus->field[slot]);
    if (card->HasSkill("ToDeckAfterAttack")) {
      root->Add(engine.InsertIntoDeck(card, false));
    } else if (card->HasSkill("ToTopOfDeckAfterAttack")) {
      root->Add(engine.InsertIntoDeck(card, true));
    } else if (card->HasSkill("Stay")) {
      // StayField only builds a message. The card stays because nothing empties its slot.
      root->Add(engine.StayField(card, slot));
    } else if (card->HasSkill("CounterReady")) {
      // The card leaves every zone without entering the trash, so none of its trash skills run and
      // no message is added.
      engine.RemoveCard(card->ID);
    } else {
      root->Add(engine.UseCard(card, true));
    }
  }
}

// Looks through the dungeon's rules first, then the current stage's, if there is one. The id is
// matched before the kind of rule is checked, so a dungeon rule with this id that holds no list
// gives null without a look at the stage.
Ref<ExtraComponent> FindCardOffer(const GameMaster& engine, int id) {
  const auto hasID = [id](const Ref<ExtraComponent>& component) { return component->IDInBattle == id; };
  auto offer = engine.battleStatus->DungeonInfo->ExtraComponents.Find(hasID);
  if (!offer && engine.CurrentStage()) offer = engine.CurrentStage()->ExtraComponents.Find(hasID);
  // An action may name any rule of the dungeon, and picking from it would end it.
  return offer && offer->extraData.IsList() ? offer : nullptr;
}

// `zone` points to the member to work on, the hand or the field, so both actions share one path.
// Nothing happens, and null is returned, when the player is dead, there is no myth card, or the
// slot is out of range or holds no card.
Ref<GameMessage> DropMythCard(GameMaster& engine, List<int> BattleSnapShot::* zone, int slot, MessageType type,
                              const std::string& slotKey) {
  const auto state = engine.battleStatus;
  const auto replaced = engine.GetBCB(((*state).*zone).GetOr(slot, EMPTY_ID));
  if (!engine.IsUserAlive() || state->myth == EMPTY_ID || !replaced) return nullptr;

  const auto root = engine.NewMessage(type);
  engine.BlockUserInput(root);
  root->Set(MessageKey(slotKey), slot)->Set("MythCardID", state->myth);
  // The old card goes first, while it still stands in its slot, because its trash skills may look
  // for it there and UseCard empties that slot at its end. Only then can the myth card move in,
  // which frees the myth place in the same step.
  root->Add(engine.UseCard(replaced, true));
  ((*state).*zone)[slot] = std::exchange(state->myth, EMPTY_ID);
  // The trash skills of the replaced card may have killed the player.
  if (!engine.IsUserAlive()) root->Add(engine.UserDie());
  return root;
}

}  // namespace

Ref<GameMessage> GameMaster::GameStart(const Ref<UserAction>&) {
  battleStatus->Initialized = true;
  const auto root = NewMessage(MessageType::GameStart);
  BlockUserInput(root);
  // The smaller of the two numbers wins: a table value of 3 and a user value of 1 start the battle
  // with 1 swap chance.
  User()->CurrentSwapChance = std::min(MasterTable::Const()->StartTrickCnt, User()->StartSwapChance);
  battleStatus->killLog.Add(New<BattleSnapShot::KillLog>());
  root->SetShown("user", [&] { return ShownUser(); });

  const auto dungeon = battleStatus->DungeonInfo;
  // A copy: a rule that a starting skill adds has been started already.
  for (const auto& component : List<Ref<ExtraComponent>>(dungeon->ExtraComponents)) {
    root->Add(component->OnStart(*this));
  }
  battleStatus->reservedPopupBoxes.AddRange(dungeon->StartPopupBox);
  return root;
}

// Picks up whatever the battle still owes. A dead player gets only the death step. Otherwise empty
// field slots are filled, and a dungeon that is already clear is then ended as won.
Ref<GameMessage> GameMaster::GameResume(const Ref<UserAction>&) {
  const auto root = NewMessage(MessageType::GameResume)->Set("Monsters", CurrentStage()->Monsters);
  if (!IsUserAlive()) {
    root->Add(UserDie());
    return root;
  }
  if (battleStatus->field.Contains(EMPTY_ID)) root->Add(GiveField());
  if (battleStatus->DungeonInfo->IsClear()) root->Add(BattleEnd(true));
  return root;
}

// Any Param1 other than 0 ends the battle the way GameResume does for a cleared dungeon.
Ref<GameMessage> GameMaster::ActBattleEnd(const Ref<UserAction>& act) { return BattleEnd(act->Param1 != 0); }

// Goes straight to the ProceedTurn call that also closes Attack. No card heals, attacks or leaves
// the field on the way.
Ref<GameMessage> GameMaster::PassMyTurn(const Ref<UserAction>&) {
  const auto root = NewMessage();
  BlockUserInput(root);
  root->Add(ProceedTurn(false));
  return root;
}

Ref<GameMessage> GameMaster::OnMyTurn(const Ref<UserAction>&) {
  const auto root = NewMessage();
  IdlePostProcess(root);
  return root;
}

Ref<GameMessage> GameMaster::PvpAddMonster(const Ref<::MiddleManAction>& act) {
  const auto root = NewMessage();
  // Levelling up changes the monster, so it is done on a clone and the action keeps its object as
  // it came.
  const auto monster = Clone(act->obj.As<Ref<MonsterInfo>>());
  monster->PvpLevelUp(*this, act->Param1);
  battleStatus->PvpReservedMonsters.Add(monster);
  return root;
}

// Works as a switch: picking the current target again sets it back to -1, which means no target.
// An id that is not among the untreated monsters is refused and the old target stays.
Ref<GameMessage> GameMaster::SetFirstTarget(const Ref<UserAction>& act) {
  const int picked = act->Param1;
  if (!IsUserAlive() || !UntreatedMonsters().Select(&MonsterInfo::ID).Contains(picked)) return nullptr;
  battleStatus->firstTargetID = battleStatus->firstTargetID == picked ? -1 : picked;
  return NewMessage(MessageType::SetFirstTarget)->Target(battleStatus->firstTargetID);
}

// Runs a whole turn in a fixed order: ready, base skills, healing, BeforeAttackStart skills, the
// attacks, AfterAttackFinished skills, clearing the field, and the next turn. Param1 is the field
// slot of the leader. Null is returned, with nothing changed, when the player is dead, the field
// has a gap or the slot does not exist.
Ref<GameMessage> GameMaster::Attack(const Ref<UserAction>& act) {
  const List<int> attackers = battleStatus->field;
  const bool fieldIsFull = attackers.Count() == FIELD_SIZE && !attackers.Contains(EMPTY_ID);
  if (!IsUserAlive() || !fieldIsFull || !attackers.HasIndex(act->Param1)) return nullptr;

  // Set before AttackReady and the base skills, so that the steps after it can already tell which
  // card leads.
  currentLeaderCardID = attackers[act->Param1];
  const auto root = NewMessage();
  BlockUserInput(root);
  root->Add(ScreenMessage(MessageType::UpdateUserInfo))->SetShown("user", [&] { return ShownUser(); });
  // The message takes its place in the sequence now but gets its numbers further down. The
  // multiplier must be read after ApplyCardBaseSkill, while the message itself has to stand before
  // the steps that call adds.
  const auto ready = root->Add(AttackReady());
  const auto leader = GetBCB(currentLeaderCardID);
  root->Add(ApplyCardBaseSkill());
  ready->Set("AtkMultiplier", SaturateToInt32(battleStatus->currentMultiplier()))
      ->Set("LeaderCardMasterID", leader->MasterCardID)
      ->SetShown("ComboHistory", [&] { return ComboHistoryValue(battleStatus->comboHistory); });

  HealWithFieldCards(*this, root);
  CardsSkillActivate(battleStatus->field, "BeforeAttackStart", root);
  CardsSkillActivate(battleStatus->hand, "BeforeAttackStart", root);
  OnUserEvent(root, "BeforeAttackStart");
  FieldCardsAttackProcess(root);
  // A player who died during the attack gets only the death step. The field is not cleared and the
  // turn does not go on.
  if (!IsUserAlive()) {
    root->Add(UserDie());
    return root;
  }

  // The trash is copied because a skill run here may move cards into or out of it during the walk.
  ActivateEach(*this, List<int>(battleStatus->used), "AfterAttackFinished", root);
  ActivateEach(*this, battleStatus->field, "AfterAttackFinished", root);
  CardSkillActivate(battleStatus->myth, "AfterAttackFinished", root);
  root->Add(ScreenMessage(MessageType::Wait))->Set("Time", 0.5f);
  // The field is cleared only after the AfterAttackFinished skills, which still find their cards
  // in place. The combinations go next, before ProceedTurn, so that the new turn does not start
  // with the old ones.
  ClearFieldAfterAttack(*this, root);
  battleStatus->combos.Clear();
  root->Add(ProceedTurn(false));
  return root;
}

void GameMaster::FieldCardsAttackProcess(const Ref<GameMessage>& parent) { AttackWithFieldCards(parent); }

// Returns the ids of the cards that attacked, in slot order. The player's life is checked before
// each slot, so a death caused by one card's attack stops the ones after it. Each slot is read
// only at its turn, which takes in changes made by earlier attacks.
List<int> GameMaster::AttackWithFieldCards(const Ref<GameMessage>& parent) {
  List<int> attackers;
  for (int slot = 0; slot < FIELD_SIZE && IsUserAlive() && !User()->Dead; ++slot) {
    if (CheckBoundSlot(slot) || IsFieldEmpty(slot)) continue;
    attackers.Add(battleStatus->field[slot]);
    parent->Add(CardAttack(attackers.Last(), true, false));
  }
  return attackers;
}

Ref<GameMessage> GameMaster::AddHand(const Ref<UserAction>&) { return _AddHand(); }

Ref<GameMessage> GameMaster::_AddHand() {
  // The count is taken before the slot is added, so it is the new slot's index: a hand of 3
  // reports 3. The slot starts out empty.
  const auto message = NewMessage(MessageType::AddHand)->Numbers(battleStatus->hand.Count());
  battleStatus->hand.Add(EMPTY_ID);
  return message;
}

Ref<GameMessage> GameMaster::ExtraCardMulligan(const Ref<UserAction>& act) {
  const auto offer = FindCardOffer(*this, act->Param2);
  // Param1 of the offer is the number of exchanges left. Each call uses one, and at 0 the request
  // is refused.
  if (!offer || offer->Param1 <= 0) return nullptr;
  offer->Param1 -= 1;
  const auto root = NewMessage(MessageType::DropSelectableCards);
  root->Set("DroppedCardIDs", offer->OfferedCards().Select(&CardInfoInBattle::ID));
  root->Add(offer->GetUpdateMessage(*this));
  return root;
}

// An index outside the offer takes no card and still ends the offer: that is how the player declines.
Ref<GameMessage> GameMaster::PickExtraCard(const Ref<UserAction>& act) {
  const auto offer = FindCardOffer(*this, act->Param2);
  if (!offer) return nullptr;

  const auto root = NewMessage(MessageType::OnPickExtraCard)->Numbers(0, act->Param2);
  auto cards = offer->OfferedCards();
  if (cards.HasIndex(act->Param1)) {
    // RemoveAt leaves the cards not taken in `cards`, and that list is then reported as dropped.
    // When the player declines, it still holds the whole offer.
    const auto picked = cards.RemoveAt(act->Param1);
    // The player must own the card before its id enters the deck, since the zones hold ids only.
    User()->AddCard(picked);
    const int position = RandomRange(0, battleStatus->deck.Count());
    battleStatus->InsertDeck(position, picked->ID);
    root->Param1 = picked->ID;
    root->Set("DeckIndex", position);
  }
  root->Add(*this, MessageType::DropSelectableCards)->Set("DroppedCardIDs", cards.Select(&CardInfoInBattle::ID));
  root->Add(offer->OnEnd(*this, ""));
  // Removed last, after OnEnd has run, and looked for in the same order as in FindCardOffer: the
  // dungeon's rules, then the stage's.
  if (!battleStatus->DungeonInfo->ExtraComponents.Remove(offer)) CurrentStage()->ExtraComponents.Remove(offer);
  return root;
}

Ref<GameMessage> GameMaster::DropMythCardInHand(const Ref<UserAction>& act) {
  return DropMythCard(*this, &BattleSnapShot::hand, act->Param1, MessageType::MythGoToHand, "HandIndex");
}

Ref<GameMessage> GameMaster::DropMythCardInField(const Ref<UserAction>& act) {
  return DropMythCard(*this, &BattleSnapShot::field, act->Param1, MessageType::MythGoToField, "FieldIndex");
}

// Through a pop-up box Param2 is the box's id, so the turn limit is lifted for good. Replays count on it.
Ref<GameMessage> GameMaster::Resurrect(const Ref<UserAction>& act) {
  // Param1 is a percentage: 50 becomes a ratio of 0.5.
  return Resurrect_(act->Param1 / 100.0, static_cast<float>(act->Param2));
}

Ref<GameMessage> GameMaster::Resurrect_(double healRatio, float addTurnLimit) {
  const auto state = battleStatus;
  const auto user = User();
  state->continueCnt += 1;
  const auto root = NewMessage(MessageType::Resurrect);
  user->maxHP = std::max<int64_t>(user->maxHP, 1);
  // Starting from 0 makes the heal below set the hit points instead of adding to a remainder. With
  // a maximum of 1000 and a ratio of 0.5 it offers 500, and a ratio of 0 still offers 1, so the
  // player does not come back with nothing.
  user->currentHP = 0;
  user->Dead = false;
  root->Add(user->Heal(*this, std::max(1, SaturateToInt32(user->maxHP * healRatio)), true));
  root->Set("myth", state->myth)->Set("deck", state->deck)->Set("used", state->used)->Set("hand", state->hand);
  root->Set("field", state->field)->Set("deckFlipped", state->deckFlipped);
  RunUserSkills(*this, "OnUserResurrect", root);

  // Only the first turn limit counter is extended, and only by a positive amount. Without a
  // counter this step does nothing.
  const auto counter = ComponentsOfType(state->DungeonInfo->ExtraComponents, ComponentType::TurnLimitCounter).GetOr(0);
  if (addTurnLimit > 0 && counter) {
    counter->LifeTime += ToInt32(addTurnLimit);
    root->Add(counter->GetUpdateMessage(*this));
  }
  // The zones are joined into one list beforehand, so a skill that moves cards cannot disturb the
  // walk. A card in the myth place is not included.
  ActivateEach(*this, Concat(state->deck, state->used, state->hand, state->field), "OnResurrect", root);
  return root;
}

// For the tutorial's script: the hand's slots are numbered on from the field's.
Ref<GameMessage> GameMaster::CheatUseCard(const Ref<UserAction>& act) {
  const auto card = GetBCB(FieldAndHand().GetOr(act->Param1, EMPTY_ID));
  // With skills switched off the card's own trash skills do not run, but the CardToUsed event
  // still does.
  return card ? UseCard(card, false) : nullptr;
}

Ref<GameMessage> GameMaster::ShowToast(const std::string& text) {
  return NewMessage(MessageType::ShowToast)->Set("Message", text);
}
