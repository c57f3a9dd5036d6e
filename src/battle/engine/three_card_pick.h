#pragma once

#include "base/base.h"

struct BattleSnapShot;

// The rules of the pick that follows a won battle, which the result screens show and the server pays by.
namespace ThreeCardPickRules {

inline constexpr int kStartingCards = 27;  // 3 attributes of 9 jobs, in that order

// The ids of the owned cards that the player side started with, in deck order.
List<int> StartingCards(const BattleSnapShot& origin);

// The base multipliers of the combination types Double to Earth, none above what mastery level 10 gives; a type
// missing from `baseMultiplier` counts as 1.
List<double> LimitedBaseMultiplier(const List<double>& baseMultiplier);

// The combination that the cards' places in the starting deck make: place p is attribute p / 9 and job p % 9.
// -1 when a card is not among `startingCards`.
float Multiplier(const List<double>& baseMultiplier, const List<int>& cardIDs, const List<int>& startingCards);
// The same by the cards' places in the starting deck.
float MultiplierOfPlaces(const List<double>& baseMultiplier, const List<int>& places);

}  // namespace ThreeCardPickRules
