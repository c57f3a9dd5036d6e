/*
 * Checks the card filter alone, where a callback records what the click handlers report, and
 * inside the deck builder, where taps must narrow the card list. Tier, element and job are held
 * separately, with -1 meaning no restriction. The first test calls the handlers directly, the
 * second taps the screen's buttons.
 */
#include "features/cards/decks/card_filter.h"
#include "battle/model/card_info.h"
#include "features/cards/decks/deck_builder.h"
#include "ui/framework/display/switches.h"
#include "ui/screen_fixture.h"

namespace {

class CardFilterTest : public ScreenTest {};

}  // namespace

TEST_F(CardFilterTest, AValueClickedAgainGoesBackToEveryValueAndEachClickReportsAllThree) {
  const auto filter = Show<CardFilter>(R"(<Widget component="CardFilter">
      <Node><With class="ToggleBtnBase" id="tierBtnList"/></Node> <Node><With class="ToggleBtnBase" id="tierBtnList"/></Node>
      <Node><With class="ToggleBtnBase" id="tierBtnList"/></Node> <Node><With class="ToggleBtnBase" id="tierBtnList"/></Node>
      <Node><With class="ToggleBtnBase" id="atbBtnList"/></Node> <Node><With class="ToggleBtnBase" id="atbBtnList"/></Node>
    </Widget>)");
  ASSERT_TRUE(filter);
  List<std::string> heard;
  filter->Init([&](int tier, int atb, int job) { heard.Add(Format("{0} {1} {2}", tier, atb, job)); });
  filter->OnTierClicked(2);
  filter->OnAtbClicked(0);
  filter->OnTierClicked(2);
  filter->OnTierClicked(-1);
  // Init reports at once, giving the first entry. The second click on tier 2 returns it to -1
  // while element 0 stays, and clicking -1 when already chosen still reports.
  EXPECT_EQ(heard, (List<std::string>{"-1 -1 -1", "2 -1 -1", "2 0 -1", "-1 0 -1", "-1 0 -1"}));
  // Button 0 stands for -1, so value v has button v + 1: tier 2 is button 3, element 0 button 1.
  EXPECT_TRUE(filter->tierBtnList[0]->isSelected);
  EXPECT_FALSE(filter->tierBtnList[3]->isSelected);
  EXPECT_TRUE(filter->atbBtnList[1]->isSelected);

  // Shown again it starts over, and tells nobody.
  filter->GetNode()->SetActive(false);
  filter->GetNode()->SetActive(true);
  EXPECT_EQ(filter->atbIndex, -1);
  EXPECT_EQ(heard.Count(), 5);
}

TEST_F(CardFilterTest, TheBuilderShowsTheCardsOfTheChosenElementAndJob) {
  const auto builder = Open<DeckBuilder>("DeckBuilder", [&](Handle<DeckBuilder> b) { b->Apply(user, 0); });
  ASSERT_TRUE(builder);
  driver->Tap("atb1");
  driver->Tap("job2");
  const auto shown = builder->cardInvenList->GetDataList<Ref<CardInfo>>();
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(shown.Empty());
  for (const Ref<CardInfo>& card : shown) {
    EXPECT_TRUE(card->atb == CardAttribute::Water || card->IsAtbWildCard()) << card->MasterCardID;
    EXPECT_TRUE(card->job == Job::Thief || card->IsJobWildCard()) << card->MasterCardID;
  }
  Shot("builder-filtered");
}
