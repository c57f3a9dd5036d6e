#include "platform/render/surface.h"

#include <ranges>

#include "platform/render/gl/gl_device.h"
#include "platform/render/image.h"
#include "platform/render/sprite_catalogue.h"
#include "platform/render/sprite_pages.h"
#include "platform/render/text/glyph_cache.h"
#include "platform/render/window.h"
#include "testing.h"

namespace {

constexpr int kSide = 70;  // more than a word of mask bits a row

// Opaque on the left, wholly transparent in a band, translucent below, and transparent but still adding colour in a
// corner: every answer that a batch can get.
std::vector<uint8_t> Pixels(int width, int height, uint8_t shade) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba8 pixel{shade, 40, 90, 255};
      if (x >= 40 && x < 50) pixel = {0, 0, 0, 0};
      if (y >= 60) pixel = {60, 30, 20, 128};
      if (x >= 66 && y < 4) pixel = {30, 0, 0, 0};
      pixels.insert(pixels.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    }
  }
  return pixels;
}

struct Answers {
  bool opaque;
  Surface::Cover cover;
  bool operator==(const Answers&) const = default;
};

List<Answers> Ask(const Surface& surface) {
  const struct {
    int left, bottom, right, top;
  } blocks[] = {{0, 0, 38, 50},   {2, 3, 37, 58}, {41, 0, 49, 40},  {41, 0, 52, 40}, {0, 0, kSide, kSide},
                {10, 61, 20, 69}, {62, 0, 70, 3}, {63, 10, 69, 20}, {0, 0, 64, 1},   {39, 5, 65, 6}};
  List<Answers> answers;
  const auto uv = [](int texel) { return static_cast<float>(texel) / kSide; };
  for (const auto& block : blocks) {
    // A texel more all round is what a filtered read reaches, so the corners asked for are a texel inside.
    const Vec2 least{uv(block.left + 1), uv(block.bottom + 1)};
    const Vec2 most{uv(block.right - 2), uv(block.top - 2)};
    answers.Add(
        {surface.IsOpaque({block.left, block.bottom, block.right, block.top}), surface.CoverBetween(least, most)});
  }
  return answers;
}

}  // namespace

// Art that lets its pixels go once the device has them answers every batch as art that keeps them does, before the
// upload, after it and after a block written since, and the device has every pixel of both writes.
TEST(SurfaceTest, ArtThatLetsItsPixelsGoAnswersAndDrawsAsArtThatKeepsThem) {
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  Surface kept(kSide, kSide);
  Surface released(kSide, kSide, 4, Surface::Keep::UntilUploaded);
  const std::vector<uint8_t> first = Pixels(kSide, kSide, 200);
  kept.Write(0, 0, kSide, kSide, first.data());
  released.Write(0, 0, kSide, kSide, first.data());
  EXPECT_EQ(Ask(released), Ask(kept));

  const Image whole = device.Read(kept);
  EXPECT_EQ(device.Read(released).pixels, whole.pixels);
  EXPECT_LT(released.BytesHeld() * 8, kept.BytesHeld());
  EXPECT_EQ(Ask(released), Ask(kept));

  // A block over the opaque part, clear in its own middle column, goes up on its own.
  std::vector<uint8_t> block = Pixels(30, 12, 20);
  for (int y = 0; y < 12; ++y) std::fill_n(&block[(y * 30 + 15) * 4], 4, uint8_t{0});
  kept.Write(5, 20, 30, 12, block.data());
  released.Write(5, 20, 30, 12, block.data());
  EXPECT_EQ(Ask(released), Ask(kept));
  EXPECT_FALSE(released.IsOpaque({0, 0, 38, 50}));
  EXPECT_EQ(device.Read(released).pixels, device.Read(kept).pixels);
  EXPECT_NE(device.Read(released).pixels, whole.pixels);
}

// A device that closes gives back the pixels that only it held, with what was written since its last upload, and the
// next device draws them.
TEST(SurfaceTest, ADeviceThatClosesGivesBackThePixelsOnlyItHeld) {
  const std::vector<uint8_t> first = Pixels(kSide, kSide, 200);
  const std::vector<uint8_t> block = Pixels(10, 10, 10);
  for (const int channels : {4, 1}) {
    Surface kept(kSide, kSide, channels);
    Surface released(kSide, kSide, channels, Surface::Keep::UntilUploaded);
    for (Surface* surface : {&kept, &released})
      surface->Write(0, 0, kSide / channels * 4 > kSide ? kSide : kSide, kSide, first.data());
    {
      const std::unique_ptr<Window> window = Window::OpenOffscreen();
      window->Device().Read(released);
      EXPECT_LT(released.BytesHeld() * 8, kept.BytesHeld());
      for (Surface* surface : {&kept, &released})
        surface->Write(30, 50, 10 / channels * 4 > 10 ? 10 : 10, 10, block.data());
    }
    EXPECT_GE(released.BytesHeld(), kept.BytesHeld() - 16);
    const std::unique_ptr<Window> window = Window::OpenOffscreen();
    EXPECT_EQ(window->Device().Read(released).pixels, window->Device().Read(kept).pixels) << channels << " channels";
    EXPECT_EQ(Ask(released), Ask(kept));
  }
}

// A device that closes takes with it the pages of art and of glyphs whose pixels it alone held, rather than have them
// read back, and the next device has the same pictures rasterised again and draws them alike. A page still waiting for
// its first upload holds its own pixels and stays.
TEST(SurfaceTest, ADeviceThatClosesTakesThePicturesOnlyItHeldAndTheNextMakesThemAgain) {
  SpritePages pages;
  GlyphCache glyphs(256);
  const SpriteEntry& star = *SpriteCatalogue::BuiltIn().Find("icon_star");
  const SpriteEntry& heart = *SpriteCatalogue::BuiltIn().Find("icon_heart");
  const auto glyphField = [&](GlDevice& device) {
    const GlyphCache::Glyph glyph = glyphs.Get(FontWeight::Bold, U'R');
    const Image page = device.Read(glyphs.Page());
    std::vector<uint8_t> field;
    for (int y = ToInt32(glyph.v0 * 256); y < ToInt32(glyph.v1 * 256); ++y) {
      for (int x = ToInt32(glyph.u0 * 256); x < ToInt32(glyph.u1 * 256); ++x) field.push_back(page.At(x, y)[0]);
    }
    return field;
  };
  Image drawn;
  std::vector<uint8_t> field;
  const int generation = glyphs.Generation();
  {
    const std::unique_ptr<Window> window = Window::OpenOffscreen();
    pages.BeginFrame(true);
    drawn = window->Device().Read(*pages.Get(star, 4).surface);
    field = glyphField(window->Device());
  }
  EXPECT_EQ(pages.PixelsHeld(), 0u);
  EXPECT_EQ(glyphs.Page().BytesHeld(), 0u);
  EXPECT_NE(glyphs.Generation(), generation);

  // Rasterised while no device had drawn it.
  SpritePages unsent;
  unsent.BeginFrame(true);
  const Surface& waiting = *unsent.Get(heart, 4).surface;
  const size_t waitingBytes = waiting.BytesHeld();
  Window::OpenOffscreen().reset();
  EXPECT_GT(unsent.PixelsHeld(), 0u);
  EXPECT_EQ(waiting.BytesHeld(), waitingBytes);

  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  const size_t rasterised = pages.Rasterised();
  pages.BeginFrame(true);
  EXPECT_EQ(window->Device().Read(*pages.Get(star, 4).surface).pixels, drawn.pixels);
  EXPECT_EQ(pages.Rasterised(), rasterised + 1);
  EXPECT_EQ(glyphField(window->Device()), field);
}

// A page of pictures starts with few rows and doubles them as it fills. A picture placed before it grew, in the same
// frame, is drawn from the same texels after, and the rows that the page had keep their pixels.
TEST(SurfaceTest, APageThatGrowsKeepsItsPicturesWhereTheyWere) {
  SpritePages pages;
  std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice* device = &window->Device();
  Surface glyphs(1, 1, 1);
  const auto art = [](const char* name) -> const SpriteEntry& { return *SpriteCatalogue::BuiltIn().Find(name); };
  pages.BeginFrame(true);
  const TextureRegion star = pages.Get(art("icon_star"), 2);
  Surface& page = *star.surface;
  const int rows = page.Height();
  ASSERT_LT(rows, page.UvRows());
  const Rgba8 white{255, 255, 255, 255};
  DrawList list;
  list.Add({.rect = {-1, -1, 2, 2}, .uv = star.uv, .top = white, .bottom = white},
           {.kind = Brush::kImage, .texture = &page});
  Surface target(48, 48);
  const auto draw = [&] {
    device->Clear(target, Color::Rgb(0x336699));
    device->Draw(target, list, Mat4{}, glyphs, 1);
    return device->Read(target).pixels;
  };
  const std::vector<uint8_t> before = draw();
  const Image first = device->Read(page);

  for (float scale = 4; page.Height() == rows && scale < 100; scale *= 1.5f) {
    for (const char* name : {"icon_heart", "icon_book"}) pages.Get(art(name), scale);
  }
  ASSERT_GT(page.Height(), rows);
  EXPECT_EQ(page.Height() % rows, 0);
  EXPECT_EQ(draw(), before);
  // The star's own texels, which the page's texture had before it grew.
  const Image grown = device->Read(page);
  const auto texel = [&](float share) {
    return static_cast<int>(std::lround(share * static_cast<float>(page.UvRows())));
  };
  int differ = 0;
  for (int y = texel(star.uv.y + star.uv.height); y < texel(star.uv.y); ++y) {
    for (int x = texel(star.uv.x); x < texel(star.uv.x + star.uv.width); ++x) {
      differ += !std::ranges::equal(std::span(first.At(x, y), 4), std::span(grown.At(x, y), 4));
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_NE(first.At(texel(star.uv.x + star.uv.width / 2), texel(star.uv.y + star.uv.height / 2))[3], 0);

  // Art of its own that grew again with no device binding it since gives back only the rows that its texture has
  // when the device closes, and the next device draws it as before, the new rows transparent.
  const std::unique_ptr<Surface> own = Surface::Growing(kSide, 16, 64, Surface::Keep::UntilUploaded);
  const std::vector<uint8_t> pixels = Pixels(kSide, 16, 200);
  own->Write(0, 0, kSide, 16, pixels.data());
  const Image uploaded = device->Read(*own);
  own->Grow(32);
  window.reset();
  window = Window::OpenOffscreen();
  const Image given = window->Device().Read(*own);
  ASSERT_EQ(given.height, 32);
  EXPECT_TRUE(std::ranges::equal(std::span(given.pixels).first(uploaded.pixels.size()), uploaded.pixels));
  EXPECT_TRUE(
      std::ranges::all_of(std::span(given.pixels).subspan(uploaded.pixels.size()), [](uint8_t v) { return v == 0; }));
}

// A mask on a page that has not yet grown to all its rows cuts what it covers just as the same pixels do on a surface
// that has every row: the page's portraits stay whole whichever rows the page has reached.
TEST(SurfaceTest, AMaskOnAPageThatIsStillGrowingCutsAsAWholeSurfaceDoes) {
  SpritePages pages;
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  Surface glyphs(1, 1, 1);
  pages.BeginFrame(true);
  const TextureRegion star = pages.Get(*SpriteCatalogue::BuiltIn().Find("icon_star"), 2);
  Surface& page = *star.surface;
  ASSERT_LT(page.Height(), page.UvRows());
  // The same texels where the page stands for rows that it does not have yet.
  Surface whole(page.Width(), page.UvRows());
  whole.Write(0, 0, device.Read(page));
  ASSERT_EQ(whole.Height(), whole.UvRows());

  const auto drawMasked = [&](Surface& mask) {
    ClipState clip;
    clip.mask = &mask;
    // Across the quad from -1 to 1, the mask's coordinates run over the star's part of the page.
    clip.maskU = {star.uv.width / 2, 0, 0, star.uv.x + star.uv.width / 2};
    clip.maskV = {0, star.uv.height / 2, 0, star.uv.y + star.uv.height / 2};
    DrawList list;
    list.state.clip = list.AddClip(clip);
    const Rgba8 white{255, 255, 255, 255};
    list.Add({.rect = {-1, -1, 2, 2}, .top = white, .bottom = white}, {.kind = Brush::kSolid});
    Surface target(48, 48);
    device.Clear(target, Color::Rgb(0x336699));
    device.Draw(target, list, Mat4{}, glyphs, 1);
    return device.Read(target).pixels;
  };
  const std::vector<uint8_t> cut = drawMasked(whole);
  const auto white = std::ranges::count_if(std::views::iota(size_t{0}, cut.size() / 4),
                                           [&](size_t i) { return cut[i * 4] == 255 && cut[i * 4 + 2] == 255; });
  EXPECT_GT(white, 48 * 48 / 10);  // the star lets the white through
  EXPECT_LT(white, 48 * 48);       // and only within its points
  EXPECT_EQ(drawMasked(page), cut);
}

// Text drawn from a glyph page that has not yet grown to all its rows is the very picture drawn from a page that has
// every row, with the glyphs along the bottom of the rows it has among them.
TEST(SurfaceTest, TextOnAGlyphPageThatIsStillGrowingIsDrawnAsOnAWholePage) {
  const std::unique_ptr<Window> window = Window::OpenOffscreen();
  GlDevice& device = window->Device();
  GlyphCache glyphs(1024);
  Surface& page = glyphs.Page();
  std::vector<GlyphCache::Glyph> placed;
  // Until a shelf of glyphs lies in the last quarter of the rows that the page has.
  const auto reachesBottom = [&] {
    const float lowest = placed.empty() ? 0 : std::ranges::max(placed, {}, &GlyphCache::Glyph::v1).v1;
    return lowest * static_cast<float>(page.UvRows()) > static_cast<float>(page.Height()) * 0.75f;
  };
  for (const FontWeight weight : {FontWeight::Bold, FontWeight::Heavy}) {
    for (const char32_t character : std::u32string_view(U"AbgQWjy@%&MRcdefhikmnoprstuvxzBCDEFGHIJKLNOPSTUVXYZ")) {
      if (!reachesBottom()) placed.push_back(glyphs.Get(weight, character));
    }
  }
  ASSERT_TRUE(reachesBottom());
  ASSERT_LT(page.Height(), page.UvRows());

  // The same texels on a surface with every row.
  const Image read = device.Read(page);
  Surface whole(page.Width(), page.UvRows(), 1);
  std::vector<uint8_t> field(read.pixels.size() / 4);
  for (size_t i = 0; i < field.size(); ++i) field[i] = read.pixels[i * 4];
  whole.Write(0, 0, read.width, read.height, field.data());

  DrawList list;
  const Rgba8 ink{255, 255, 255, 255};
  const int columns = 10;
  const int count = static_cast<int>(placed.size());
  const float rows = static_cast<float>((count + columns - 1) / columns);
  for (int i = 0; i < count; ++i) {
    const GlyphCache::Glyph& glyph = placed[i];
    const float left = -1 + 2.0f * static_cast<float>(i % columns) / columns;
    const float bottom = 1 - 2.0f * static_cast<float>(i / columns + 1) / rows;
    list.Add({Rect::FromEdges(left, bottom, left + 2.0f / columns, bottom + 2.0f / rows),
              Rect::FromEdges(glyph.u0, glyph.v1, glyph.u1, glyph.v0), ink, ink},
             {.kind = Brush::kGlyph, .shape = {0.5f, 0}});
  }
  const auto draw = [&](Surface& from) {
    Surface target(480, 480);
    device.Clear(target, Color::Rgb(0x203040));
    device.Draw(target, list, Mat4{}, from, glyphs.FieldPerUv());
    return device.Read(target).pixels;
  };
  const std::vector<uint8_t> drawn = draw(whole);
  const auto inked = std::ranges::count_if(std::views::iota(size_t{0}, drawn.size() / 4),
                                           [&](size_t i) { return drawn[i * 4] == 255; });
  EXPECT_GT(inked, 480 * 480 / 30);
  EXPECT_EQ(draw(page), drawn);
}
