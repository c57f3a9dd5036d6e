#include "app/hub/home/deck_editor.h"
#include "testing.h"

TEST(DeckEditor, KeepsOnlyTheTranscendenceChoicesOfTheCardsInTheDeck) {
  const Dict states{{"12", 1}, {"40", 2}, {"7", 0}, {"not a card", 3}};
  EXPECT_EQ(DeckEditor::DeckTrStates({7, 12, -1}, states), (Dict{{"12", 1}, {"7", 0}}));
  EXPECT_EQ(DeckEditor::DeckTrStates({}, states), Dict());
}
