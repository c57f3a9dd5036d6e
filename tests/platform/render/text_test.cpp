/*
 * Checks the way of text from markup through line layout to glyphs on a page. Describe and Lines
 * turn parsed characters and finished layouts into short strings, so that the tables of cases can
 * hold readable answers. The layout tests take their widths from measured text rather than from
 * fixed numbers. The last two tests ask the fonts and the glyph cache directly.
 */
#include "platform/render/text/glyph_cache.h"
#include "platform/render/text/text_layout.h"
#include "testing.h"

namespace {

// Each character followed by its colour, where a tag gave it one: "a(FF0000FF)b".
std::string Describe(std::string_view text) {
  std::string described;
  for (const StyledChar& c : ParseMarkup(text)) {
    described += Text::FromCodePoints({&c.character, 1});
    // Opaque text without a colour prints bare. A tag that sets alpha alone leaves the colour
    // digits out, so "[99]#" becomes "#(99)".
    if (!c.colored && c.alpha == 255) continue;
    const std::string rgb = c.colored ? Format("{0:X6}", c.red << 16 | c.green << 8 | c.blue) : "";
    described += Format("({0}{1:X2})", rgb, int{c.alpha});
  }
  return described;
}

// The printed characters, with a bar between lines.
std::string Lines(const TextLayout& layout) {
  std::string lines;
  for (size_t i = 0; i < layout.characters.size(); ++i) {
    // Only a change of y makes a bar, so an empty line does not show: "a\n\nb" reads "a|b"
    // although it has three lines.
    if (i > 0 && layout.characters[i].y != layout.characters[i - 1].y) lines += '|';
    lines += Text::FromCodePoints({&layout.characters[i].character, 1});
  }
  return lines;
}

TextLayout Set(std::string_view text, const TextFormat& format = {}) { return LayOutText(ParseMarkup(text), format); }

}  // namespace

TEST(Markup, TagsNestAndOtherBracketsAreText) {
  // A closing tag goes back to the colour outside it and does nothing when no colour is open.
  // Brackets with one or five digits, or never closed, stay as text. The last literal is in two
  // pieces because the hex escape would otherwise take in the b.
  const std::pair<const char*, const char*> cases[] = {
      {"[ff0000]a[00FF0080]b[-]c[-]d", "a(FF0000FF)b(00FF0080)c(FF0000FF)d"},
      {"a[0000ff]b", "ab(0000FFFF)"},
      {"a[99]#[-]b", "a#(99)b"},
      {"[-][-]a", "a"},
      {"[Lv][1][12345][ff0000", "[Lv][1][12345][ff0000"},
      {"[[ff0000]한[-]]", "[한(FF0000FF)]"},
      {"a\xff"
       "b",
       "a\uFFFDb"},
  };
  for (auto [text, described] : cases) EXPECT_EQ(Describe(text), described);
  EXPECT_EQ(StripMarkup("[Boss] [ff0000]불꽃[-]"), "[Boss] 불꽃");
  EXPECT_EQ(ParseMarkup("[ff0000]", false).size(), 8u);
}

TEST(TextLayout, BreaksLinesWhereAReaderExpects) {
  // Each text gets exactly the width of its first line, plus a little.
  const std::array<const char*, 3> cases[] = {
      {"one two three", "one two", "onetwo|three"},
      {"a\n\nb", "a", "a|b"},
      {"mmmmmmm", "mmm", "mmm|mmm|m"},
      {"half-elf", "half-e", "half-|elf"},
      {"loses -50", "loses -5", "loses|-50"},
      {"piece(Moss)", "(Moss)", "piece|(Moss)"},
      {"Gold membership(30\u00a0days)", "membership(30", "Gold|membership|(30\u00a0days)"},  // a no-break space holds
      {"火水土。木", "火水土", "火水|土。木"},
  };
  for (auto [text, room, lines] : cases) EXPECT_EQ(Lines(Set(text, {.maxWidth = Set(room).width + 1})), lines);
  EXPECT_EQ(Set("a\n\nb").lines, 3);
  // No spare unit is added here, unlike above: text must fit the very width measured for it.
  EXPECT_EQ(Set("To AVoid it", {.maxWidth = Set("To AVoid it").width}).lines, 1);
}

TEST(TextLayout, ShrinksBeforeItCuts) {
  const float natural = Set("Rune of Embers").width;
  const TextLayout shrunk = Set("Rune of Embers", {.maxWidth = natural * 0.8f, .maxLines = 1, .minSize = 11});
  EXPECT_EQ(Lines(shrunk), "RuneofEmbers");
  // Fitting 0.8 of the width takes a size of at most 18 * 0.8 = 14.4, well above the floor of 11,
  // so nothing is cut.
  EXPECT_THAT(shrunk.size, testing::AllOf(testing::Gt(18 * 0.75f), testing::Le(18 * 0.8f)));

  // At 0.4 of the width the size would have to be about 7.2, under the floor of 11, so the text
  // stops there and loses its end.
  const TextLayout cut = Set("Rune of Embers", {.maxWidth = natural * 0.4f, .maxHeight = 18, .minSize = 11});
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.size, 11);
  EXPECT_LE(cut.width, natural * 0.4f);
  EXPECT_THAT(Lines(cut), testing::AllOf(testing::StartsWith("Rune"), testing::EndsWith("…")));
}

// A cut line shows the beginning of a word too long for the room left before the ellipsis, not only the words before.
TEST(TextLayout, ACutLineKeepsTheBeginningOfTheWordItCuts) {
  const TextLayout cut =
      Set("1. Lanternbearer#0272", {.maxWidth = Set("1. Lanternbe").width + 1, .maxLines = 1, .minSize = 18});
  EXPECT_TRUE(cut.truncated);
  EXPECT_THAT(Lines(cut), testing::AllOf(testing::StartsWith("1.Lantern"), testing::EndsWith("…")));
  EXPECT_LE(cut.width, Set("1. Lanternbe").width + 1);
  // A line that its own line break ended takes nothing of the next.
  EXPECT_EQ(Lines(Set("ab\ncdefgh", {.maxWidth = Set("abcd").width, .maxLines = 1, .minSize = 18})), "ab…");
}

TEST(TextLayout, AlignsLinesWithinTheLongest) {
  // The longest line sets the width, so the "i" can move by the difference: not at all, by half or
  // by all of it.
  const float slack = Set("mmmm").width - Set("i").width;
  for (auto [alignment, x] :
       {std::pair{TextAlignment::Left, 0.0f}, {TextAlignment::Center, slack / 2}, {TextAlignment::Right, slack}}) {
    EXPECT_NEAR(Set("i\nmmmm", {.alignment = alignment}).characters[0].x, x, 0.01f);
  }
}

TEST(Glyphs, FallbackFacesCoverOtherScripts) {
  for (char32_t character : std::u32string_view(U"A한火あЖก★")) {
    EXPECT_TRUE(Font::Get(FontWeight::Heavy).Has(character)) << static_cast<uint32_t>(character);
    EXPECT_GT(Font::Get(FontWeight::Heavy).Rasterize(character, 40).height, 10);
  }
}

TEST(Glyphs, AFullPageStartsAfreshInTheNextFrame) {
  GlyphCache cache(128);
  // A glyph that found no room comes back without a positive top.
  const auto inked = [&cache](char32_t character) { return cache.Get(FontWeight::Bold, character).top > 0; };
  char32_t refused = 'A';
  while (refused < 'Z' && inked(refused)) ++refused;
  ASSERT_FALSE(inked(refused));
  const int generation = cache.Generation();
  // The new generation tells holders of glyph positions that these no longer count.
  cache.BeginFrame();
  EXPECT_NE(cache.Generation(), generation);
  EXPECT_TRUE(inked(refused));
}
