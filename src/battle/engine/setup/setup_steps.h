#pragma once

// Steps that the battle generators share.

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"

namespace BattleSetup {

constexpr int kStartingMaxMana = 5;

// The cards that a friend or the guild lends, prepared for the deck. They are numbered -10, -11 and so on.
struct BorrowingRules {
  bool capLevel = true;
  bool useTeamBonus = true;
  List<int> bannedCards;
};
List<Ref<CardInfo>> BorrowCards(const List<Ref<CardInfoBase>>& lent, const Ref<UserInfo>& user,
                                const BorrowingRules& rules);
// Recomputes every owned card for the transcendence skill that the deck has chosen for it.
void PrepareOwnedCards(const UserInfo& user, const BattleSetting& setting, const List<int>& bannedCards);

// Full hit points from the cards' health.
void SetStartingHP(BattleUser& player, int64_t extraHP = 0);
void NumberBuffs(BattleSnapShot& state);
void AddEmptySlots(BattleSnapShot& state);
bool IsRedMoonDay(DateTime date);

}  // namespace BattleSetup
