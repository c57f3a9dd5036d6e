/*
 * Checks the three-card pick's multipliers in two halves: each type's base value is held to its
 * mastery cap, and a pick is scored by where its cards stood in the starting deck. The caps come
 * from table rows, while the decks and base values are passed in directly.
 */
#include "battle/engine/three_card_pick.h"
#include "battle/battle_fixture.h"

namespace {

using ThreeCardPickTest = BattleTest;

TEST_F(ThreeCardPickTest, BaseMultipliersAreCappedAtTheHighestMasteryAndAMissingTypeCountsAsOne) {
  for (const MasteryType type : EnumValues<MasteryType>()) {
    const double cap = type == MasteryType::Earth ? 0.8 : 1.5;
    AddRow(Tables().MasterMastery, Format("'Type': '{0}', 'Level': 10, 'Value': {1}", type, cap));
  }
  // The 2.5 is cut to 1.5 while 1.25 stays; Earth, last and given no value, would count as 1, but
  // its own cap makes it 0.8.
  EXPECT_EQ(ThreeCardPickRules::LimitedBaseMultiplier({2.5, 1.25}), (List<double>{1.5, 1.25, 1, 1, 1, 1, 1, 0.8}));
  EXPECT_EQ(ThreeCardPickRules::LimitedBaseMultiplier({}), (List<double>{1, 1, 1, 1, 1, 1, 1, 0.8}));
}

TEST_F(ThreeCardPickTest, CardsCountByTheirPlaceInTheStartingDeck) {
  const List<double> base{1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};
  const List<int> starting{70, 71, 72, 73, 74, 75, 76, 77, 78, 79};
  // Places 0, 9 and 1: two cards of one attribute and one of the next.
  EXPECT_EQ(ThreeCardPickRules::Multiplier(base, {70, 79, 71}, starting),
            ThreeCardPickRules::MultiplierOfPlaces(base, {0, 9, 1}));
  EXPECT_NE(ThreeCardPickRules::MultiplierOfPlaces(base, {0, 1, 2}),
            ThreeCardPickRules::MultiplierOfPlaces(base, {0, 9, 1}))
      << "three of one attribute make another combination";
  EXPECT_EQ(ThreeCardPickRules::Multiplier(base, {70, 99, 71}, starting), -1) << "a card the deck did not start with";
}

}  // namespace
