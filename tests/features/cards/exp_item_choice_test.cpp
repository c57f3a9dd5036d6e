/*
 * Checks how a choice of experience items is trimmed to the most a card can take, and what is then
 * priced and returned. The order of the rows matters: surplus is cut from the first row onwards,
 * and the last chosen row stays whole.
 */
#include "features/cards/growth/exp_item_choice.h"

#include "data/master/const_value.h"
#include "testing.h"

namespace {

ExpItemChoice Choice(int maxExp, List<std::pair<int, int>> expAndHeld) {
  ExpItemChoice choice;
  choice.maxExp = maxExp;
  for (const auto& [exp, held] : expAndHeld) {
    const auto info = New<CardExpItemInfo>();
    info->Exp = exp;
    choice.rows.Add({.info = info, .maxCount = held});
  }
  return choice;
}

TEST(ExpItemChoice, AutoSelectFillsInOrderAndTheUnitThatPassesTheMostTakesTheSurplusBeforeIt) {
  // Filling in order takes ten of 100, then one of 1000 to pass 1050. The total of 2000 is over by
  // 950, so nine of the 100s go back.
  ExpItemChoice choice = Choice(1050, {{100, 10}, {1000, 5}});
  choice.AutoSelect();
  EXPECT_EQ(choice.UseCounts(), (List<int>{1, 1}));
  EXPECT_EQ(choice.TotalExp(), 1100);
  EXPECT_EQ(choice.ReturnedExp(), 0) << "50 is less than a unit of the first kind";
  EXPECT_EQ(choice.Price(1.0), 1050);

  ExpItemChoice few = Choice(5000, {{100, 3}, {200, 2}});
  few.AutoSelect();
  EXPECT_EQ(few.UseCounts(), (List<int>{3, 2})) << "everything held, still under the most";
  EXPECT_TRUE(few.Under());

  ExpItemChoice full = Choice(0, {{100, 3}});
  full.AutoSelect();
  EXPECT_EQ(full.TotalExp(), 0);
}

TEST(ExpItemChoice, TheLastChosenRowIsNeverCutAndOnlyWholeSurplusUnitsGo) {
  ExpItemChoice alone = Choice(300, {{100, 10}, {1000, 1}});
  alone.rows[1].useCount = 1;
  EXPECT_EQ(alone.RemoveOverflow(), 1000);
  EXPECT_EQ(alone.ReturnedExp(), 700);
  EXPECT_EQ(alone.Price(1.5), 450) << "priced on what the card takes";

  ExpItemChoice byHand = Choice(1250, {{100, 10}, {200, 10}, {1000, 2}});
  byHand.rows[0].useCount = 9;
  byHand.rows[1].useCount = 3;
  byHand.rows[2].useCount = 1;
  // After the nine, 350 is still over; one 200 leaves 150, too little for another 200.
  EXPECT_EQ(byHand.RemoveOverflow(), 1400) << "2500 is over by 1250: all nine of 100, then one of 200";
  EXPECT_EQ(byHand.UseCounts(), (List<int>{0, 2, 1}));
  // Of the 150 left over, one whole unit of 100 is returned.
  EXPECT_EQ(byHand.ReturnedExp(), 100);
}

}  // namespace
