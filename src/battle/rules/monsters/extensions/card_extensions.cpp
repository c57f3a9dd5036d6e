/*
 * Lets monster skills create, destroy, move and discard the player's cards. The extensions choose
 * the cards and their order, while the GameMaster and the rule steps do the moving and return
 * messages that are appended to the cast. Created cards are announced one by one and dealt
 * together at the end. Discarding empties the chosen areas first and refills them afterwards.
 */
#include "battle/rules/monsters/extensions/card_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/client_util.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

void MSCreateCard::Do(const SkillCast& cast) {
  const MasterTable& tables = MasterTable::Instance();
  List<Ref<CardInfoInBattle>> cards;
  for (int i = 0; i < CardCount; ++i) {
    // The message takes its id before the card is looked up, also when there is no such card.
    const Ref<GameMessage> made = cast.Make(MessageType::MakeCardByMonster)->Set("MonsterID", cast.caster->ID);
    const Ref<MasterCard> masterCard = FindByID(tables.MasterCard, CardMID);
    // CardMID is the same in every pass, so an unknown card ends the skill on the first one,
    // before anything is made or dealt.
    if (!masterCard) return;

    const Ref<CardInfoInBattle> card = CreateFullyGrownCard(cast.master, masterCard);
    // Done before the skills are added, and skipped when the card should keep its own element and
    // job.
    if (!UseOrigin) ImprintCard(cast.master, card, cast.caster);
    for (const int skillID : SkillIDs) card->GiveSKill(skillID, tables.MasterSkill[skillID]->MaxLv);
    AnnounceNewCard(made, card, i, CardCount);
    cast.Append(made);
    cards.Add(card);
  }
  // Dealing waits until all cards exist, so every announcement is appended before it.
  DealNewCards(cast.master, cards, ToDeck, cast.context);
}

std::string MSCreateCard::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, CardCount);
}

void MSDestroyCard::Do(const SkillCast& cast) {
  List<int> doomed;
  if (Target == "Killer") doomed = {cast.Battle()->GetKillerCard(cast.caster->ID)};
  if (Target == "Field") doomed = cast.Battle()->field;
  if (Target == "Hand") doomed = cast.Battle()->hand;

  for (const int cardID : doomed) {
    // Empty slots hold EMPTY_ID, which names no card to kill.
    if (cardID != EMPTY_ID) cast.Append(cast.master.KillCard(cardID, nullptr));
  }
  // Sent once after the kills, even if the field was empty.
  if (Target == "Field") cast.Emit(MessageType::ClearFieldSlotEffects);
}

void MSDeckToTrash::Do(const SkillCast& cast) {
  cast.Append(IsForward ? cast.master.DeckToTrash(CardCnt) : cast.master.TrashToDeck(CardCnt));
}

std::string MSDeckToTrash::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, CardCnt);
}

void MSDiscardCards::Do(const SkillCast& cast) {
  // A player with no hit points left discards nothing and is dealt nothing.
  if (cast.User()->currentHP <= 0) return;
  if (TargetField == "Deck") {
    if (DiscardCnt > 0) DiscardFromDeck(cast.master, DiscardCnt, cast.caster->ID, cast.context);
    return;
  }

  const bool fromField = TargetField == "Field" || TargetField == "FieldHand";
  const bool fromHand = TargetField == "Hand" || TargetField == "FieldHand";
  List<int> slots;
  // The IDs are gathered in a separate list, so the loop does not walk the field or hand while
  // UseCard works on them.
  if (fromField) slots.AddRange(cast.Battle()->field);
  if (fromHand) slots.AddRange(cast.Battle()->hand);
  for (const int cardID : slots) {
    // An ID without a card is skipped.
    if (const auto card = cast.master.GetBCB(cardID)) cast.Append(cast.master.UseCard(card, false));
  }
  // Refilling comes after all discards, field before hand, and only for an area that was emptied
  // and still has a gap.
  if (fromField && cast.Battle()->field.Contains(EMPTY_ID)) cast.Append(cast.master.GiveField());
  if (fromHand && cast.Battle()->hand.Contains(EMPTY_ID)) cast.Append(cast.master.GiveHand());
}
