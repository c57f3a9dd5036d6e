/*
 * Checks how single values and whole texts are formatted: a table runs FormatValue over standard
 * and custom formats, and the later tests cover placeholders and the errors of malformed texts.
 */
#include "testing.h"

TEST(Format, NumbersInStandardAndCustomFormats) {
  const struct {
    const char* format;
    Value value;
    const char* expected;
  } cases[] = {
      {"", 0.1 + 0.2, "0.3"},
      {"", 1.3f, "1.3"},
      {"", 1e15, "1E+15"},
      {"", 0.0001, "0.0001"},
      {"", 0.00001, "1E-05"},
      {"R", 0.1 + 0.2, "0.30000000000000004"},
      {"N0", 1234567.5, "1,234,568"},
      {"N0", INT64_MIN, "-9,223,372,036,854,775,808"},
      {"D2", -5, "-05"},
      {"F2", 1.005, "1.01"},
      {"F1", -0.04, "0.0"},
      {"X2", 10, "0A"},
      {"E2", 9996.0, "1.00E+004"},
      {"0%", 0.125, "13%"},
      {"0.#", 2.0, "2"},
      {"0.#", 0.95, "1"},
      {"0.00", 0.004, "0.00"},
      {"0.", 2.5, "3"},
      {"00", 7, "07"},
      {"#", 0, ""},
      {"#.##", 0.5, ".5"},
      {"#,##0", 0, "0"},
      {"#,##0", -1200, "-1,200"},
      {"#,0.##", 1234.567, "1,234.57"},
      {"#0.##%", 0.00125, "0.13%"},
      {"0,K", 12500, "13K"},
      {"x0'#'\\%", 3, "x3#%"},
      {"+#;-#;0", 4, "+4"},
      {"+#;-#;0", -4, "-4"},
      {"+#;-#;0", -0.2, "0"},
      {"+#; ; ", -3, " "},
      {"+#; ; ", 0, " "},
      {"\n(+#);\n(-#);", -2, "\n(-2)"},
      {"0%", NAN, "NaN"},
      {"N0", "text", "text"},
  };
  // Rounding comes before the choice of sign and section: -0.2 rounds to 0 and takes the third
  // section of "+#;-#;0". A comma after the last digit divides by a thousand, so "0,K" turns 12500
  // into 12.5 and then 13K.
  for (const auto& [format, value, expected] : cases) EXPECT_EQ(FormatValue(value, format), expected) << format;
}

TEST(Format, CompositeTexts) {
  EXPECT_EQ(Format("{1}: {0:#,##0} {{hp}}", 1600, "Knight", "surplus"), "Knight: 1,600 {hp}");
  // Width counts characters, not bytes: "é" takes two bytes in UTF-8 and still gets two spaces.
  EXPECT_EQ(Format("[{0,3}|{0,-3}]", "é"), "[  é|é  ]");
  EXPECT_EQ(Format("{0} {1:yyyy.MM.dd HH:mm}", true, DateTime(2024, 3, 1, 9, 5)), "True 2024.03.01 09:05");
}

TEST(Format, AMalformedTextSaysWhere) {
  // Only one argument is passed, so {1} is already out of range.
  for (const char* format : {"a {", "a }", "a {x}", "a {1}", "a {-1}", "a {0:Q}", "a {0,2000000000}", "a {{{0{}"}) {
    EXPECT_THAT([&] { Format(format, 1); }, testing::ThrowsMessage<FormatError>(testing::HasSubstr("at byte")))
        << format;
  }
}
