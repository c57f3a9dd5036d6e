/*
 * Compares the text helpers, Pattern and the Localization tables with exact results for small
 * inputs. The Localization calls are static and share their tables and language, so that test's
 * steps build on one another.
 */
#include "testing.h"

using Texts = List<std::string>;

TEST(Text, SplittingKeepsEmptyPiecesAndTokensDropThem) {
  EXPECT_EQ(Text::Split("_a__b", '_'), (Texts{"", "a", "", "b"}));
  EXPECT_EQ(Text::Tokens("[1,,2]", "[],"), (Texts{"1", "2"}));
}

TEST(Text, KnowsUnicode) {
  EXPECT_EQ(Text::ToUpper("éβ"), "ÉΒ");
  EXPECT_EQ(Text::Trim("\u3000 a b\u00A0\n"), "a b");
  EXPECT_EQ(Text::Category(U'☀'), "So");
  EXPECT_EQ(Text::Utf16Length("a한😀"), 4);
  EXPECT_EQ(Text::Utf16Substring("a한😀", 1, 2), "한") << "half a pair is dropped";
  EXPECT_EQ(Text::FromUtf16(Text::ToUtf16("😀")), "😀");
}

TEST(Text, InvalidBytesAreRefusedOrRepaired) {
  // C3 opens a two-byte sequence that "(" cannot continue, and the reported position counts bytes
  // from zero.
  EXPECT_THAT([] { Text::ToLower("ab\xC3("); }, testing::ThrowsMessage<FormatError>(testing::HasSubstr("byte 2")));
  EXPECT_EQ(Text::Repair("a\xFFz"), "a\uFFFDz");
}

TEST(Text, ReadsWholeNumbersOnly) {
  EXPECT_EQ(Text::TryParseInt(" +12 "), 12);
  // The last text is one past the largest 32-bit int, so overflow is refused like any other bad
  // input.
  for (const char* text : {"", "1.5", "12x", "+-1", "2147483648"})
    EXPECT_EQ(Text::TryParseInt(text), std::nullopt) << text;
}

TEST(Pattern, FindsGroupsAndReplaces) {
  EXPECT_EQ(Pattern(R"((\p{Sc})(\d+))").Find("only €499")->groups, (Texts{"€499", "€", "499"}));
  // "x*" also matches nothing: once before é, then the x, then once at the end. The two bytes of é
  // are not split.
  EXPECT_EQ(Pattern("x*").Replace("éx", "-"), "-é--");
  EXPECT_TRUE(Pattern(Pattern::Escape("[a].é"), true).IsMatch("[A].É"));
  EXPECT_THROW(Pattern("(a"), FormatError);
}

TEST(Localization, MergesTablesAndFallsBackToEnglishThenTheKey) {
  // Without this the Korean setting would leak into later tests.
  const ScopeExit restore(Localization::Clear);
  Localization::LoadCsv("KEY,English\r\nHI,\"Say \"\"hi\"\", friend\"\r\nBYE,Good\\nbye\r\n",
                        Localization::Load::Replace);
  Localization::LoadCsv("KEY,Korean\nBYE,안녕", Localization::Load::Merge);
  EXPECT_EQ(Localization::Get("BYE"), "Good\nbye");
  Localization::SetLanguage("Korean");
  EXPECT_EQ(Localization::Get("BYE"), "안녕");
  // The Korean table has no HI, so the English text answers.
  EXPECT_EQ(Localization::Get("HI"), "Say \"hi\", friend");
  EXPECT_EQ(Localization::Get("NOPE"), "NOPE");

  EXPECT_THROW(Localization::LoadCsv("KEY,English\nA,\"open", Localization::Load::Replace), FormatError);
  EXPECT_THROW(Localization::LoadCsv("<html>", Localization::Load::Replace), FormatError);
  EXPECT_TRUE(Localization::Exists("HI")) << "a bad table changes nothing";
}
