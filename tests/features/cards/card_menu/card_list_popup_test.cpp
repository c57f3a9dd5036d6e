// The deck a story stage lends: the stage's own heroes once each in their row, the rest with their repeats, and the
// card menu on a tapped card.

#include "features/cards/card_menu/card_list_popup.h"
#include "battle/model/card_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "ui/screen_fixture.h"

namespace {

class CardListPopupTest : public ScreenTest {};

TEST_F(CardListPopupTest, TheStagesOwnHeroesStandApartOnceEachAndTheRestKeepTheirRepeats) {
  const auto [plain, own] = CardListPopup::SplitHighlighted({0, 1, 9, 1, 9, 18, 2}, {9, 18, 30});
  EXPECT_EQ(plain, (List<int>{0, 1, 1, 2}));
  EXPECT_EQ(own, (List<int>{9, 18}));
}

TEST_F(CardListPopupTest, ItShowsMockCardsAtTheStagesLevelAndOpensTheCardMenuOnATap) {
  const auto anchor = Show<Widget>(R"(<Widget name="allCards" size="96 48" pos="0 -300"/>)");
  const auto popup = Open<CardListPopup>("CardListPopup", [&](Handle<CardListPopup> p) {
    p->Apply(user, {0, 1, 2, 9, 10, 11, 18, 19, 20}, {0, 9, 18}, 8, 1, false, anchor);
  });
  ASSERT_TRUE(popup);
  Settle();
  const auto own = popup->HighlightList->GetAllItems<UIListItemCardListCard>();
  const auto rest = popup->NoHighlightList->GetAllItems<UIListItemCardListCard>();
  ASSERT_EQ(own.Count(), 3);
  ASSERT_EQ(rest.Count(), 6);
  EXPECT_EQ(own[1]->GetData()->MasterCardID, 9);
  EXPECT_EQ(rest[0]->GetData()->level(), 8);
  EXPECT_EQ(rest[0]->GetData()->Grade, 1);
  EXPECT_EQ(rest[0]->GetData()->ID, -1) << "cards for display";
  Shot("story-deck");

  driver->Tap(own[0]->GetNode()->Name());
  Settle();
  const auto menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->SelectedCard()->MasterCardID, 0);
  EXPECT_GT(menu->minSortOrder, popup->maxSortOrder) << "over the pop-up";
  menu->Close();
  Settle();

  popup->ReqClose();
  popup->ReqClose();  // a second close while the first runs changes nothing
  engine->StepFor(2);
  EXPECT_NE(Top()->GetName(), "CardListPopup");
}

// Without a highlighted card only the plain row shows, and the pop-up still closes.
TEST_F(CardListPopupTest, AStageWithoutItsOwnHeroesShowsOnlyThePlainRow) {
  const auto anchor = Show<Widget>(R"(<Widget name="allCards" size="96 48" pos="0 -300"/>)");
  const auto popup = Open<CardListPopup>(
      "CardListPopup", [&](Handle<CardListPopup> p) { p->Apply(user, {0, 0, 1}, {}, -1, -1, true, anchor); });
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->HighlightList->GetNode()->IsActive());
  EXPECT_EQ(popup->NoHighlightList->GetAllItems<UIListItemCardListCard>().Count(), 3);
  popup->ReqClose();
  engine->StepFor(2);
  EXPECT_NE(Top()->GetName(), "CardListPopup");
}

}  // namespace
