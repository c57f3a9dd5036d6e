#pragma once

#include "base/base.h"

class CloudCall;
struct BattleSetting;

// Whatever screen built a preset, the server takes only one that the player could have put together: their own cards,
// each where the slot rules let it stand and with a transcendence slot it has unlocked, a myth card of the myth tier,
// their own equipment in the slots of its type, their own runes and the guild skills they have learnt, within the
// cost allowance. Refuses the call otherwise.
//
// Answers the preset as it is kept: transcendence choices of cards outside it are dropped.
Ref<BattleSetting> CheckedDeck(CloudCall& call, const Ref<BattleSetting>& deck);

// A preset may be kept with free card places, but not taken into a battle.
void CheckDeckForBattle(CloudCall& call, const Ref<BattleSetting>& deck);

// The rule for a preset's name.
void CheckDeckName(CloudCall& call, const std::string& name);

// A deck's twelve mastery levels, one for each mastery type, as the "Mastery" parameter gives them: each a level of the
// mastery table that the player has reached step by step, every level passed on the way open to a raise at the
// level, the first eight paid from the mastery points and the last four from the base points. Refuses the call
// otherwise. The level is that of the mode whose decks are all alike (the arena's 99).
List<int> CheckedMastery(CloudCall& call, int level);
