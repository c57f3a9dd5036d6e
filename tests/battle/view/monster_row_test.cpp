/*
 * Checks two static layout rules of the battle screen, the slot of each monster in its row and the
 * scale of the field, against tables of expected numbers.
 */
#include "battle/view/scene/game_view.h"
#include "testing.h"

// The row is centred; up to three monsters stand wider apart, from four on they keep one spacing.
TEST(MonsterRow, SlotsAreCentredAndSpreadByCount) {
  const List<List<float>> slots{
      {0}, {-60.5f, 60.5f}, {-126.5f, 0, 126.5f}, {-165, -55, 55, 165}, {-220, -110, 0, 110, 220}};
  // The table's first list is for one monster, hence count - 1. Two stand 121 apart, three 126.5,
  // four and five 110.
  for (int count = 1; count <= slots.Count(); ++count) {
    for (int index = 0; index < count; ++index) {
      const Vec3 at = GameView::GetMonsterPos(index, count);
      EXPECT_FLOAT_EQ(at.x, slots[count - 1][index]) << index << " of " << count;
      EXPECT_EQ(at.y, 0);
    }
  }
}

TEST(MonsterRow, FieldShrinksWithManyMonstersWithinTheDungeonsLimit) {
  struct Case {
    int count;
    float largest;
    float scale;
  };
  // From five monsters on, each takes off 0.15, down to 0.55 at seven. The limit only caps the
  // result: four under 0.8 give 0.8, but seven under 0.6 keep 0.55.
  for (const Case& c : List<Case>{{1, 1, 1},
                                  {4, 1, 1},
                                  {5, 1, 0.85f},
                                  {6, 1, 0.7f},
                                  {7, 1, 0.55f},
                                  {9, 1, 0.55f},
                                  {7, 0.6f, 0.55f},
                                  {4, 0.8f, 0.8f}}) {
    EXPECT_FLOAT_EQ(GameView::GetFieldScale(c.count, c.largest), c.scale) << c.count << " under " << c.largest;
  }
}
