/*
 * Checks picture encoding and decoding by round trips and by pixels whose colours can be worked
 * out beforehand, then the catalogue that maps sprite names to vector files. The catalogue is
 * tested first on a small table written to a temporary folder, then on the built-in one, where
 * every entry is rasterised.
 */
#include "platform/render/sprite_catalogue.h"
#include "testing.h"

namespace {

// The pointer pair spans the pixel's four bytes, widened to int so that a failure prints numbers
// instead of characters.
std::vector<int> Pixel(const Image& image, int x, int y) { return {image.At(x, y), image.At(x, y) + 4}; }

}  // namespace

TEST(Image, SvgAndPngKeepOrientationAndStraightAlpha) {
  const Image drawn = RasterizeSvg(R"(<svg width="2" height="2"><rect width="2" height="1" fill="#ff0000"/>
      <rect y="1" width="1" height="1" fill="#0000ff" fill-opacity="0.5"/></svg>)",
                                   8, 8);
  // Two units drawn over 8 pixels make 4 pixels a unit: (7, 0) falls in the red row, (0, 7) in the
  // blue square and (7, 7) where nothing is drawn.
  EXPECT_EQ(Pixel(drawn, 7, 0), (std::vector{255, 0, 0, 255}));
  // Blue stays at 255 under half opacity, where premultiplied bytes would halve it; 0.5 of 255 is
  // 127.5, so either rounding passes.
  EXPECT_THAT(Pixel(drawn, 0, 7), testing::ElementsAre(0, 0, 255, testing::AnyOf(127, 128)));
  EXPECT_EQ(drawn.At(7, 7)[3], 0);
  EXPECT_EQ(DecodeImage(EncodePng(drawn)).pixels, drawn.pixels);
}

TEST(Image, AJpegComesOutOpaqueInItsOwnColourBothWays) {
  const Image image = DecodeImage(File::Read(Paths::SourceDir() + "/tests/platform/assets/brick_red.jpg"));
  ASSERT_EQ(std::pair(image.width, image.height), std::pair(8, 8));
  const std::array wanted{0xc0, 0x30, 0x10, 0xff};
  for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(image.At(7, 7)[channel], wanted[channel], 3);

  // Written back, a picture keeps its size, orientation and colours within the loss, and drops its alpha.
  Image halves(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x)
      std::ranges::copy(x < 8 ? wanted : std::array{0x20, 0x40, 0xe0, 0x80}, halves.At(x, y));
  }
  const Image written = DecodeImage(EncodeJpeg(halves));
  ASSERT_EQ(std::pair(written.width, written.height), std::pair(16, 8));
  for (int channel = 0; channel < 3; ++channel) {
    // Both samples lie well away from the colour edge at x = 8, where the loss may mix the halves.
    EXPECT_NEAR(written.At(1, 1)[channel], wanted[channel], 6);
    EXPECT_NEAR(written.At(14, 6)[channel], halves.At(14, 6)[channel], 6);
  }
  EXPECT_EQ(written.At(14, 6)[3], 255);
  EXPECT_THROW(EncodeJpeg(halves, 0), ArgumentError);
}

TEST(Image, BadBytesAreErrors) {
  const std::string png = EncodePng(Image(64, 64));
  // Fifty bytes reach past the PNG's signature and header chunk (8 + 25), so the size is readable
  // but the data breaks off.
  for (const std::string& bytes : {std::string(), std::string("<svg width='1' height='1'/>"), png.substr(0, 50)}) {
    EXPECT_THROW(DecodeImage(bytes), FormatError);
  }
  EXPECT_THROW(RasterizeSvg("text", 4, 4), FormatError);
}

TEST(SpriteCatalogue, BareNamesPreferTheInterfaceAtlasAndMistakesNameTheirLine) {
  const File::TemporaryFolder folder;
  const std::string path = folder.Path() + "/sprites.tsv";
  const std::string rows =
      "head\nA/x\ta.svg\t1\t1\t0\t0\t0\t0\nA/B/y\tb.svg\t1\t1\t0\t0\t0\t0\nUI/x\tc.svg\t8\t9\t1\t2\t3\t4\n";
  File::WriteAtomic(path, rows);
  const SpriteCatalogue catalogue(path);
  // A/x comes first in the table, so a border of 4 shows that UI wins by its name, not by its
  // order.
  EXPECT_EQ(catalogue.Find("x")->border.bottom, 4);
  EXPECT_EQ(catalogue.Find("y")->atlas, "A/B");
  EXPECT_EQ(catalogue.Find("A", "x")->file, folder.Path() + "/a.svg");
  EXPECT_EQ(catalogue.Find("UI/y"), nullptr);

  File::WriteAtomic(path, rows + "UI/z\tz.svg\n");
  EXPECT_THAT([&] { SpriteCatalogue{path}; }, testing::ThrowsMessage<FormatError>(testing::HasSubstr("sprites.tsv:5")));
}

TEST(SpriteCatalogue, EveryBuiltInSpriteShowsSomethingAndBackgroundsLeaveNoGap) {
  for (const SpriteEntry& sprite : SpriteCatalogue::BuiltIn().Entries()) {
    const Image image = sprite.Rasterize(37 / std::max(sprite.width, sprite.height));
    int visible = 0, clear = 0;
    // Only an alpha of exactly 0 counts as clear.
    for (size_t alpha = 3; alpha < image.pixels.size(); alpha += 4) ++(image.pixels[alpha] ? visible : clear);
    EXPECT_GT(visible, 0) << sprite.Path();
    if (sprite.atlas == "Backdrop") EXPECT_EQ(clear, 0) << sprite.Path();
    EXPECT_LE(sprite.border.left + sprite.border.right, sprite.width) << sprite.Path();
    EXPECT_LE(sprite.border.top + sprite.border.bottom, sprite.height) << sprite.Path();
  }
}
