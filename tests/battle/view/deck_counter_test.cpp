// A pile's counter shows the card views that lie on it, whatever else the pile held from the start.

#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/card_viewer.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

TEST_F(ScreenTest, APilesCounterCountsOnlyTheCardViewsThatCameOntoIt) {
  const auto counter = Show<DeckCounter>(R"(<Widget>
      <Node name="pile"><Node name="shadow"/></Node>
      <Widget component="DeckCounter" rootTransform="#pile" text="#count"><Label name="count"/></Widget></Widget>)");
  ASSERT_TRUE(counter);
  engine->Step();
  EXPECT_EQ(counter->text->GetText(), "0") << "what lay there before any card is left out";
  const Handle<Node> pile = counter->rootTransform[0];
  for (int i = 0; i < 3; ++i) {
    const Handle<Node> card = Node::Create("card", pile);
    card->SetActive(false);  // a bare view, never drawn
    card->Add<CardViewer>();
  }
  engine->Step();
  EXPECT_EQ(counter->text->GetText(), "3");
  Destroy(pile->Children().Last());
  engine->StepFor(0.1f);
  EXPECT_EQ(counter->text->GetText(), "2");
}
