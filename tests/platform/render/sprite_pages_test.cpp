#include "platform/render/sprite_pages.h"

#include "platform/render/gl/gl_device.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/window.h"
#include "testing.h"

namespace {

const SpriteEntry& Art(const char* name) { return *SpriteCatalogue::BuiltIn().Find(name); }

float PixelsPerUnit(SpritePages& pages, const SpriteEntry& art, float wanted) {
  const TextureRegion region = pages.Get(art, wanted);
  return region.uv.width * static_cast<float>(region.surface->Width()) / art.width;
}

}  // namespace

TEST(SpritePages, AMovingPictureMakesDoAndIsSharpOnceItSettles) {
  SpritePages pages;
  const SpriteEntry& art = Art("icon_star");
  pages.BeginFrame();
  EXPECT_EQ(PixelsPerUnit(pages, art, 1), 1);
  EXPECT_EQ(PixelsPerUnit(pages, art, 2), 1);
  EXPECT_EQ(PixelsPerUnit(pages, art, 8), 8);  // too blurred to wait
  for (int frame = 0; frame < 10; ++frame) {
    pages.BeginFrame();
    pages.Get(art, 2);
  }
  EXPECT_EQ(PixelsPerUnit(pages, art, 2), 2);
}

TEST(SpritePages, SmallPicturesShareAPageAndMemoryStaysWithinTheBudget) {
  SpritePages pages(256, 100'000);
  const TextureRegion star = pages.Get(Art("icon_star"), 1);
  const TextureRegion heart = pages.Get(Art("icon_heart"), 1);
  EXPECT_EQ(star.surface, heart.surface);
  EXPECT_NE(star.uv, heart.uv);
  EXPECT_NE(pages.Get(Art("icon_star"), 8).surface, star.surface);
  EXPECT_GT(pages.PixelsHeld(), 100'000u);
  pages.BeginFrame();
  EXPECT_EQ(PixelsPerUnit(pages, Art("icon_star"), 1), 1);
  EXPECT_LE(pages.PixelsHeld(), 100'000u);
}

TEST(SpritePages, AnUnreadablePictureIsReportedOnce) {
  const Log::Capture log;
  SpritePages pages;
  const SpriteEntry missing{"UI", "lost", "/nowhere/lost.svg", 10, 10};
  for (float scale : {1, 1, 3}) EXPECT_EQ(pages.Get(missing, scale).surface, nullptr);
  ASSERT_EQ(log.entries.Count(), 1);
  EXPECT_THAT(log.entries[0].message, testing::HasSubstr("lost.svg"));
}

// `most` is what the whole picture can cover of the window: the side it cuts less decides, and it never sharpens.
TEST(SpritePages, APictureIsRasterisedNoLargerThanWhatItCanCoverOfTheWindow) {
  const SpriteEntry& art = Art("glow");  // 128 units square
  struct Case {
    float scale;
    Vec2 most;
    float pixelsPerUnit;
  };
  const Case cases[] = {
      {22, {}, 22.63f},           // nothing known: as asked, a level rounded up
      {22, {540, 960}, 8},        // 960 / 128 = 7.5, rounded up to a level
      {22, {540, 2816}, 22.63f},  // a tall rectangle that shows all of its height
      {2, {540, 960}, 2},         // a picture that fits is rasterised as it shows
      {22, {200, 300}, 2.83f},    // 300 / 128 = 2.3
  };
  for (const Case& each : cases) {
    SpritePages pages;
    const TextureRegion region = pages.Get(art, each.scale, each.most);
    const float pixelsPerUnit = region.uv.width * static_cast<float>(region.surface->Width()) / art.width;
    EXPECT_NEAR(pixelsPerUnit, each.pixelsPerUnit, 0.01f) << each.scale << " " << each.most.x << " " << each.most.y;
  }
}

// A frame that asks for many pictures too large for a page rasterises two of them; the others make do with a quarter of
// the side on a page, or less where the page takes no more, and are sharp in the next frame. An exact frame rasterises
// every one as asked.
TEST(SpritePages, AFrameRasterisesAFewPicturesTooLargeForAPageAndTheOthersMakeDo) {
  const List<const SpriteEntry*> asked{&Art("icon_star"), &Art("icon_heart"), &Art("icon_book"), &Art("icon_crown")};
  struct Case {
    int pageSize;
    bool exact;
    float standIn;  // pixels a unit of the two that make do, for 40 units asked at 16
  };
  const Case cases[] = {{2048, false, 4}, {256, false, 1.425f}, {256, true, 16}};
  for (const Case& each : cases) {
    SpritePages pages(each.pageSize, 100'000'000);
    List<float> first, second;
    for (List<float>* frame : {&first, &second}) {
      pages.BeginFrame(each.exact);
      for (const SpriteEntry* art : asked) frame->Add(PixelsPerUnit(pages, *art, 16));
    }
    const auto standIn = testing::FloatNear(each.standIn, 0.01f);
    EXPECT_THAT(first.Items(), testing::ElementsAre(16, 16, standIn, standIn)) << each.pageSize << " " << each.exact;
    EXPECT_THAT(second.Items(), testing::Each(16)) << each.pageSize << " " << each.exact;
  }
}

TEST(SpritePages, NoPictureIsRasterisedBeyondTheLargestSide) {
  SpritePages pages;
  // 40 units: the level rounded up from the largest side's scale would be 3,620 pixels.
  const SpriteEntry& art = Art("icon_book");
  for (float scale : {74.0f, 75.0f, 1000.0f}) EXPECT_LE(PixelsPerUnit(pages, art, scale) * art.width, 3000) << scale;
}

// A plain square stretched over a table is asked for at hundreds of pixels a unit: one that comes out all of one colour
// keeps a few pixels on a page, while one with a single other pixel, or any other art, keeps every pixel of its size.
TEST(SpritePages, APictureAllOfOneColourKeepsAFewPixelsAtAnySize) {
  const File::TemporaryFolder folder;
  const auto square = [&](const char* name, const char* more) {
    const std::string path = folder.Path() + "/" + name + ".svg";
    File::WriteAtomic(path, Format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">)"
                                   R"(<rect x="0" y="0" width="8" height="8" fill="#ffffff"/>{0}</svg>)",
                                   more));
    return SpriteEntry{"UI", name, path, 8, 8};
  };
  struct Case {
    SpriteEntry art;
    bool condensed;
  };
  const Case cases[] = {
      {Art("white"), true},
      {square("plain", ""), true},
      {square("dotted", R"(<rect x="7" y="7" width="1" height="1" fill="#000000"/>)"), false},
      {Art("icon_star"), false},
  };
  for (const Case& each : cases) {
    SpritePages pages(256, 100'000'000);
    const TextureRegion region = pages.Get(each.art, 338);  // level 17: 2,896 pixels a side for 8 units
    ASSERT_NE(region.surface, nullptr) << each.art.name;
    const float wide = region.uv.width * static_cast<float>(region.surface->Width());
    if (each.condensed) {
      EXPECT_EQ(wide, 4) << each.art.name;
      EXPECT_EQ(region.surface->Width(), 256) << each.art.name << " shares a page";
      EXPECT_EQ(pages.PixelsHeld(), 256u * 256u) << each.art.name;
    } else {
      EXPECT_GT(wide, 2000) << each.art.name;
    }
  }
}

TEST(SpritePages, AScreenThatOverfillsThePagesGrowsCoarserInsteadOfRasterisingEveryFrame) {
  SpritePages pages(256, 500'000);
  const List<const char*> shown{"icon_star", "icon_heart", "icon_book"};
  const auto frame = [&] {
    pages.BeginFrame();
    for (const char* name : shown) pages.Get(Art(name), 12);
  };
  for (int i = 0; i < 40; ++i) frame();
  const size_t rasterised = pages.Rasterised();
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(pages.Rasterised(), rasterised);
  EXPECT_LE(pages.PixelsHeld(), 500'000u);
  EXPECT_GT(PixelsPerUnit(pages, Art("icon_star"), 12), 3);  // coarser, by as few steps as fit
}

TEST(SpritePages, APictureTooLargeForAPageLetsGoOfTheSizesItOutgrewButKeepsThoseStillShown) {
  SpritePages pages(256, 10'000'000);
  const SpriteEntry& star = Art("icon_star");
  const auto frames = [&](int count, List<float> scales) {
    for (int i = 0; i < count; ++i) {
      pages.BeginFrame(true);
      for (const float scale : scales) pages.Get(star, scale);
    }
  };
  frames(1, {8});
  const size_t small = pages.PixelsHeld();
  frames(1, {16});
  const size_t both = pages.PixelsHeld();
  ASSERT_GT(both, small);
  frames(300, {8, 16});  // both sizes on screen at once
  EXPECT_EQ(pages.PixelsHeld(), both);
  const size_t rasterised = pages.Rasterised();
  frames(300, {16});
  EXPECT_EQ(pages.PixelsHeld(), both - small);
  EXPECT_EQ(pages.Rasterised(), rasterised);
  EXPECT_EQ(PixelsPerUnit(pages, star, 16), 16);
}

// A large picture rasterised for a screen that is then hidden before it is drawn (a cover over it from the next frame)
// holds its pixels for nothing: once it has not been asked for for a few frames it lets them go, and is rasterised
// again when it is. One that a device has drawn stays, as the pages do.
TEST(SpritePages, APictureTooLargeForAPageThatNoDeviceDrewLetsItsPixelsGoOnceNoLongerAskedFor) {
  SpritePages pages(256, 10'000'000);
  const SpriteEntry& star = Art("icon_star");
  const SpriteEntry& heart = Art("icon_heart");
  const auto frames = [&](int count, List<const SpriteEntry*> asked) {
    for (int i = 0; i < count; ++i) {
      pages.BeginFrame(true);
      for (const SpriteEntry* art : asked) pages.Get(*art, 16);
    }
  };
  frames(1, {&star});
  const size_t star_pixels = pages.PixelsHeld();
  ASSERT_GT(star_pixels, 256u * 256u / 16);  // a picture of its own
  frames(20, {&star});
  EXPECT_EQ(pages.PixelsHeld(), star_pixels) << "asked for in every frame";
  frames(4, {});
  EXPECT_EQ(pages.PixelsHeld(), star_pixels) << "missed for a few frames, as in a short blink";
  frames(8, {});
  EXPECT_EQ(pages.PixelsHeld(), 0u);
  const size_t rasterised = pages.Rasterised();
  frames(1, {&star});
  EXPECT_EQ(pages.Rasterised(), rasterised + 1);

  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  const Image drawn = window->Device().Read(*pages.Get(heart, 16).surface);
  const size_t both = pages.PixelsHeld();
  ASSERT_GT(both, star_pixels);
  frames(30, {&star});
  EXPECT_EQ(pages.PixelsHeld(), both) << "the heart, drawn, is kept";
  EXPECT_EQ(window->Device().Read(*pages.Get(heart, 16).surface).pixels, drawn.pixels);
  EXPECT_EQ(pages.Rasterised(), rasterised + 2);
}

// A page whose pictures no screen has shown for half a minute of frames (a screen left long ago) lets go, and its
// pictures come back as they were when next shown; a page with one picture still shown keeps them all.
TEST(SpritePages, APageNoneOfWhosePicturesIsShownForAWhileLetsGo) {
  SpritePages pages(256, 10'000'000);
  const SpriteEntry& star = Art("icon_star");
  const SpriteEntry& heart = Art("icon_heart");
  const auto frames = [&](int count, List<const SpriteEntry*> shown) {
    for (int i = 0; i < count; ++i) {
      pages.BeginFrame(true);
      for (const SpriteEntry* art : shown) pages.Get(*art, 1);
    }
  };
  frames(1, {&star, &heart});
  ASSERT_EQ(pages.Get(star, 1).surface, pages.Get(heart, 1).surface);
  const size_t held = pages.PixelsHeld();
  ASSERT_GT(held, 0u);
  const size_t rasterised = pages.Rasterised();

  frames(2500, {&heart});
  EXPECT_EQ(pages.PixelsHeld(), held) << "the heart on the same page is still shown";
  frames(1000, {});
  EXPECT_EQ(pages.PixelsHeld(), held) << "missed for less than half a minute";
  frames(1000, {});
  EXPECT_EQ(pages.PixelsHeld(), 0u);

  pages.BeginFrame(true);
  const TextureRegion again = pages.Get(star, 1);
  EXPECT_EQ(pages.Rasterised(), rasterised + 1);
  SpritePages fresh(256, 10'000'000);
  const TextureRegion first = fresh.Get(star, 1);
  EXPECT_EQ(again.uv, first.uv);
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  EXPECT_EQ(window->Device().Read(*again.surface).pixels, window->Device().Read(*first.surface).pixels);
}

// What a bake asks for lies on pages of its own, counted by the rows they have: a screen that keeps showing its own
// pictures does not hold them, and they let go once no bake has asked for them for half a minute of frames, to come
// back as they were at the next bake.
TEST(SpritePages, ABakesPicturesLieOnPagesOfTheirOwnThatLetGoOnceNoBakeAsksForThem) {
  SpritePages pages(512, 10'000'000);
  const SpriteEntry& star = Art("icon_star");
  const SpriteEntry& heart = Art("icon_heart");
  const SpriteEntry& book = Art("icon_book");
  const auto frames = [&](int count, List<const SpriteEntry*> shown) {
    for (int i = 0; i < count; ++i) {
      pages.BeginFrame(true);
      for (const SpriteEntry* art : shown) pages.Get(*art, 1);
    }
  };
  frames(1, {&star});
  pages.BeginBake();
  const TextureRegion baked = pages.Get(heart, 1);
  const Surface* screens = pages.Get(star, 1).surface;
  ASSERT_NE(baked.surface, screens);
  EXPECT_EQ(baked.surface->UvRows(), 256) << "half a page's rows";
  EXPECT_EQ(pages.PixelsHeld(), 512u * 512 + 512u * 256) << "the screens' page as when full, the bake's by its rows";
  const Image first = [&] {
    const std::unique_ptr<Window> window = Window::OpenOffscreen();
    return window->Device().Read(*baked.surface);
  }();

  frames(1, {&star, &book});
  EXPECT_EQ(pages.Get(book, 1).surface, screens) << "a screen's new picture goes on the screens' page";
  frames(2500, {&star, &book});
  EXPECT_EQ(pages.PixelsHeld(), 512u * 512) << "the bake's page lets go while the screens' stays";

  const size_t rasterised = pages.Rasterised();
  pages.BeginBake();
  const TextureRegion again = pages.Get(heart, 1);
  EXPECT_EQ(pages.Rasterised(), rasterised + 1);
  EXPECT_NE(again.surface, screens);
  EXPECT_EQ(again.uv, baked.uv);
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  EXPECT_EQ(window->Device().Read(*again.surface).pixels, first.pixels);
}

// The bake's page holds half a page's rows; a picture of a bake that finds no room there goes onto the screens' page,
// not onto a second page of the bake's.
TEST(SpritePages, WhatTheBakesPageHasNoRoomForGoesOntoTheScreens) {
  const File::TemporaryFolder folder;
  List<SpriteEntry> art;
  for (int i = 0; i < 10; ++i) {
    const std::string name = Format("cell{0}", i);
    const std::string path = folder.Path() + "/" + name + ".svg";
    File::WriteAtomic(path, R"(<svg xmlns="http://www.w3.org/2000/svg" width="62" height="62" viewBox="0 0 62 62">)"
                            R"(<rect x="0" y="0" width="62" height="62" fill="#ffffff"/>)"
                            R"(<rect x="0" y="0" width="1" height="1" fill="#000000"/></svg>)");
    art.Add(SpriteEntry{"UI", name, path, 62, 62});
  }
  SpritePages pages(256, 10'000'000);
  pages.BeginFrame(true);
  const Surface* screens = pages.Get(art.Last(), 1).surface;  // 64 pixels with the margins
  pages.BeginBake();
  List<const Surface*> baked;
  for (int i = 0; i < 9; ++i) baked.Add(pages.Get(art[i], 1).surface);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(baked[i], baked[0]) << "eight fill the bake's 256 x 128";
  EXPECT_NE(baked[0], screens);
  EXPECT_EQ(baked[8], screens);
  EXPECT_EQ(pages.PixelsHeld(), 256u * 256 + 256u * 128);
}

// A picture too large for a page that a device has drawn, and that no frame has shown for half a minute of frames (the
// title's, once the player is in the game), lets go as an idle page does, and comes back as it was when next shown;
// those that come back in one frame all come back sharp, as they were when last seen, where a frame rasterises only two
// new ones.
TEST(SpritePages, APictureTooLargeForAPageNotShownForAWhileLetsGo) {
  SpritePages pages(256, 10'000'000);
  const SpriteEntry& star = Art("icon_star");
  const SpriteEntry& heart = Art("icon_heart");
  const auto frames = [&](int count, List<const SpriteEntry*> shown) {
    for (int i = 0; i < count; ++i) {
      pages.BeginFrame(true);
      for (const SpriteEntry* art : shown) pages.Get(*art, 16);
    }
  };
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  frames(1, {&star});
  const size_t starPixels = pages.PixelsHeld();
  ASSERT_GT(starPixels, 256u * 256 / 16) << "a picture of its own";
  frames(1, {&star, &heart});
  const Image drawn = window->Device().Read(*pages.Get(star, 16).surface);
  window->Device().Read(*pages.Get(heart, 16).surface);
  const size_t both = pages.PixelsHeld();
  const size_t rasterised = pages.Rasterised();

  frames(1000, {&heart});
  EXPECT_EQ(pages.PixelsHeld(), both) << "missed for less than half a minute";
  frames(1000, {&heart});
  EXPECT_EQ(pages.PixelsHeld(), both - starPixels) << "the star let go, the heart still shown";

  pages.BeginFrame(true);
  const TextureRegion again = pages.Get(star, 16);
  EXPECT_EQ(pages.Rasterised(), rasterised + 1);
  EXPECT_EQ(window->Device().Read(*again.surface).pixels, drawn.pixels);

  const List<const SpriteEntry*> four{&star, &heart, &Art("icon_book"), &Art("icon_crown")};
  frames(1, four);
  for (const SpriteEntry* art : four) window->Device().Read(*pages.Get(*art, 16).surface);
  frames(2000, {});
  ASSERT_EQ(pages.PixelsHeld(), 0u);
  pages.BeginFrame();
  for (const SpriteEntry* art : four) EXPECT_EQ(PixelsPerUnit(pages, *art, 16), 16) << art->name;
}
