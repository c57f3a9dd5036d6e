/*
 * Prepares one side of a battle: lent cards become CardInfo objects, owned ones are recomputed,
 * hit points come from the cards' health, buffs get ids, and the field and hand are filled with
 * empty slots. The functions keep no state of their own; what they prepare, they change in place
 * or return. SetStartingHP sums player.cardinfos, so the cards must be in place before it runs.
 */
#include "battle/engine/setup/setup_steps.h"

#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"

namespace BattleSetup {

List<Ref<CardInfo>> BorrowCards(const List<Ref<CardInfoBase>>& lent, const Ref<UserInfo>& user,
                                const BorrowingRules& rules) {
  constexpr int kFirstBorrowedID = -10;
  List<Ref<CardInfo>> cards;
  for (int i = 0; i < lent.Count(); ++i) {
    const Ref<CardInfoBase>& stored = lent[i];
    if (!stored) continue;
    // The id follows the place in the list, so a skipped null leaves a gap: with the second of
    // three entries null, the others get -10 and -12. It is written to the lent card itself,
    // before the new card is built from it.
    stored->ID = kFirstBorrowedID - i;
    auto card = New<CardInfo>(stored);
    if (rules.capLevel) card->AdjustFriendCardLevel(user);
    card->UpdateBasicInfo(stored->RepresentTRSlotIdx, rules.bannedCards.Contains(card->MasterCardID));
    if (rules.useTeamBonus) card->CalcTeamBonus(user);
    if (!stored->JobOverride.empty()) card->job = ParseEnum<Job>(stored->JobOverride);
    if (!stored->AtbOverride.empty()) card->atb = ParseEnum<CardAttribute>(stored->AtbOverride);
    cards.Add(card);
  }
  return cards;
}

void PrepareOwnedCards(const UserInfo& user, const BattleSetting& setting, const List<int>& bannedCards) {
  for (const auto& card : user.allCards) {
    card->UpdateBasicInfo(setting.GetCardTrSkillIdx(card->ID), bannedCards.Contains(card->MasterCardID));
  }
}

void SetStartingHP(BattleUser& player, int64_t extraHP) {
  // At least 1, so that a deck without health still gives a base. With 200 health and a ratio of
  // 0.5, the user starts at 300 plus extraHP.
  const int cardHealth = std::max(1, player.cardinfos.Sum(&CardInfoInBattle::HthOrigin));
  player.initHP = player.currentHP = player.maxHP = extraHP + ToInt32((1 + player.MaxHPRatio) * cardHealth);
}

void NumberBuffs(BattleSnapShot& state) {
  for (const auto& buff : state.User->userBuffList) buff->ID = state.GetNextID();
}

void AddEmptySlots(BattleSnapShot& state) {
  state.field.AddRange(List<int>::Filled(FIELD_SIZE, EMPTY_ID));
  state.hand.AddRange(List<int>::Filled(state.User->HandCount, EMPTY_ID));
}

bool IsRedMoonDay(DateTime date) { return date.Day() == MasterTable::Const()->RedMoonDay; }

}  // namespace BattleSetup
