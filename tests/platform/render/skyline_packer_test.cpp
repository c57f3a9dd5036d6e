#include "platform/render/skyline_packer.h"

#include <random>

#include "testing.h"

namespace {

struct Placed {
  int x, y, width, height;
};

bool Overlap(const Placed& one, const Placed& other) {
  return one.x < other.x + other.width && other.x < one.x + one.width && one.y < other.y + other.height &&
         other.y < one.y + one.height;
}

// Places each size in turn until one finds no room, and checks that every place lies on the page and clear of the
// others.
List<Placed> PlaceAll(SkylinePacker& packer, int width, int rows, const List<std::pair<int, int>>& sizes) {
  List<Placed> placed;
  for (const auto& [w, h] : sizes) {
    const std::optional<SkylinePacker::Spot> spot = packer.Place(w, h);
    if (!spot) break;
    const Placed here{spot->x, spot->y, w, h};
    EXPECT_TRUE(here.x >= 0 && here.y >= 0 && here.x + w <= width && here.y + h <= rows) << here.x << " " << here.y;
    for (const Placed& other : placed) EXPECT_FALSE(Overlap(here, other)) << here.x << " " << here.y;
    placed.Add(here);
  }
  return placed;
}

}  // namespace

// A tall picture leaves the room beside it to the short ones, and a short one goes where its top stays lowest: rows of
// like heights would have opened a row for each height.
TEST(SkylinePacker, EachRectangleGoesWhereItsTopStaysLowest) {
  SkylinePacker packer(100, 100);
  const List<Placed> placed = PlaceAll(packer, 100, 100, {{40, 90}, {60, 30}, {30, 20}, {30, 50}, {20, 10}});
  ASSERT_EQ(placed.Count(), 5);
  EXPECT_EQ(std::pair(placed[1].x, placed[1].y), std::pair(40, 0));   // beside the tall one
  EXPECT_EQ(std::pair(placed[2].x, placed[2].y), std::pair(40, 30));  // on the wide one, leftmost
  EXPECT_EQ(std::pair(placed[3].x, placed[3].y), std::pair(70, 30));  // beside it: its top at 80 where on it 100
  EXPECT_EQ(std::pair(placed[4].x, placed[4].y), std::pair(40, 50));
  EXPECT_FALSE(packer.Place(61, 20)) << "no room wide enough under the top";
  EXPECT_FALSE(packer.Place(101, 1));
  EXPECT_FALSE(packer.Place(1, 101));
}

// Pictures of many sizes, as a screen asks for them, fill most of a page before it has no room for the next.
TEST(SkylinePacker, PicturesOfManySizesFillMostOfAPage) {
  std::mt19937 random(7);
  List<std::pair<int, int>> sizes;
  for (int i = 0; i < 2000; ++i) {
    const int side = 16 << std::uniform_int_distribution(0, 4)(random);
    sizes.Add({std::uniform_int_distribution(side / 2, side * 2)(random),
               std::uniform_int_distribution(side / 2, side * 2)(random)});
  }
  SkylinePacker packer(2048, 2048);
  int64_t area = 0;
  for (const Placed& each : PlaceAll(packer, 2048, 2048, sizes)) area += int64_t{each.width} * each.height;
  EXPECT_GT(area, 2048 * 2048 * 3 / 4);
}
