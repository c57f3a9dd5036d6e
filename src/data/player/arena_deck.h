#pragma once

#include "base/base.h"

struct CardInfo;
struct PvPArenaDeckInfo;
struct UserInfo;

// What the game and the server both know of an arena run's deck: slot s holds a hero of attribute s / 9 and job
// s % 9, filled three at a time; a discarded slot holds -1 until its refill.
namespace ArenaDeck {

constexpr int kDeckSize = 27;
constexpr int kSlotsPerPick = 3;
constexpr int kPlayLevel = 99;  // every arena deck plays at this level, with its mastery budget

bool Finished(const PvPArenaDeckInfo& run);   // at its most wins or losses
bool Refilling(const PvPArenaDeckInfo& run);  // a discard waits for its refill
// The slots that the current pick fills: the next three of the draft, or those of a discard, in slot order.
List<int> CoveredSlots(const PvPArenaDeckInfo& run);
int Filled(const PvPArenaDeckInfo& run);  // the slots that hold a hero

// A hero of the run as it plays in that slot: at its highest, with the skin of the owner's own card of that hero.
Ref<CardInfo> SlotCard(const UserInfo& owner, int slot, int masterCardID, int cardID);
// The heroes of `placed` (slot, master card id) as the run's deck holds them: each in its slot, with the pre-battle
// skills they give one another counted, as the battle built from the run counts them. In the order given.
List<Ref<CardInfo>> StandingCards(const UserInfo& owner, const List<std::pair<int, int>>& placed);
// The run's drafted heroes, by slot.
List<std::pair<int, int>> Placed(const PvPArenaDeckInfo& run);
// The stand-in player that plays the run's deck: the run's heroes in their slots, at the arena's level, with the
// run's mastery and no runes.
Ref<UserInfo> PlayingUser(const UserInfo& owner, const PvPArenaDeckInfo& run);

}  // namespace ArenaDeck
