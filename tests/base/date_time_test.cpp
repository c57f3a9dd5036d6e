/*
 * Checks that dates are read, written and shifted by fixed rules whatever the machine's own time
 * zone. Parse turns a zoned text into local time, while ParseUtc stays in UTC. The round-trip form
 * "o" is tested in both directions against the same edge dates, and the culture forms against
 * tables of expected texts.
 */
#include "base/culture_dates.h"

#include "testing.h"

TEST(DateTime, ReadsTheInvariantFormsAndShiftsOnlyZonedOnes) {
  Clock::SetZone(TimeSpan::FromHours(9));
  // The zone is shared by the whole program, so it is put back however the test ends.
  const ScopeExit restore([] { Clock::SetZone(std::nullopt); });
  // The zone is nine hours ahead: 06:30Z becomes 15:30, and 22:30 at -08:00 is 06:30Z of the next
  // day, so 15:30 too. Texts without a zone are taken as they stand.
  for (const char* text : {"2024-03-01T06:30:00.000Z", "2024-02-29T22:30:00-08:00", "2024-03-01 15:30",
                           "2024.3.1 15:30:00", "03/01/2024 3:30:00 PM"}) {
    EXPECT_EQ(DateTime::Parse(text), DateTime(2024, 3, 1, 15, 30)) << text;
  }
  EXPECT_EQ(DateTime::ParseUtc("2024-03-01T06:30:00.25Z").ToString("o"), "2024-03-01T06:30:00.2500000Z");
  for (const char* text : {"", "soon", "2023-02-29", "0000-01-01", "2024-03-01T24:00", "2024-03-01 10:00 x"}) {
    EXPECT_THROW(DateTime::Parse(text), FormatError) << text;
  }
}

// Stored dates are read back by a quick road of their own; it must read what the general one reads, and refuse alike.
TEST(DateTime, ReadsTheRoundTripFormBack) {
  // A tick is a ten-millionth of a second, so this is 23:59:59.1234567, using all seven digits of
  // the form.
  const DateTime someTick = DateTime(2024, 2, 29, 23, 59) + TimeSpan{TimeSpan::kSecond * 59 + 1234567};
  for (const DateTime date : {DateTime(), DateTime::Max(), DateTime::UnixEpoch(), someTick}) {
    EXPECT_EQ(DateTime::ParseUtc(date.ToString("o")), date) << date.ToString("o");
  }
  // The leading space departs from the exact round-trip form, and the text must still be read.
  EXPECT_EQ(DateTime::ParseUtc(" 2024-02-29T23:59:59.1234567Z"), someTick);
  for (const char* text :
       {"2023-02-29T00:00:00.0000000Z", "2024-03-01T24:00:00.0000000Z", "0000-01-01T00:00:00.0000000Z",
        "2024-13-01T00:00:00.0000000Z", "2024-03-01T10:60:00.0000000Z", "2024-03-01T10:00:00.000000xZ"}) {
    EXPECT_THROW(DateTime::ParseUtc(text), FormatError) << text;
  }
}

// A culture's general form: its order of day and month, its clock of 12 or 24 hours; one it has no form for writes the
// invariant one.
TEST(DateTime, WritesTheGeneralFormOfACulture) {
  const struct {
    const char* culture;
    DateTime date;
    const char* text;
  } cases[] = {
      {"en-GB", DateTime(2027, 1, 9, 21, 5, 7), "09/01/2027 21:05:07"},
      {"en-US", DateTime(2027, 1, 9, 21, 5, 7), "1/9/2027 9:05:07 PM"},
      {"en-US", DateTime(2027, 11, 30, 0, 40), "11/30/2027 12:40:00 AM"},
      {"en-US", DateTime(2027, 11, 30, 12, 0), "11/30/2027 12:00:00 PM"},
      {"xx-YY", DateTime(2027, 1, 9, 21, 5, 7), "01/09/2027 21:05:07"},
      {"", DateTime(2027, 1, 9, 9, 5, 7), "01/09/2027 09:05:07"},
  };
  // On the 12-hour clock both midnight and noon are written as 12: 0:40 gives 12:40:00 AM, and
  // 12:00 gives 12:00:00 PM.
  for (const auto& [culture, date, text] : cases) EXPECT_EQ(GeneralDateText(date, culture), text) << culture;
}

TEST(DateTime, WritesTheMonthDayFormOfACulture) {
  const DateTime date(2027, 3, 6, 20, 0);
  const struct {
    const char* culture;
    const char* text;
  } cases[] = {{"en-US", "March 6"}, {"en-GB", "6 March"}, {"xx-YY", "March 06"}};
  for (const auto& [culture, text] : cases) EXPECT_EQ(MonthDayText(date, culture), text) << culture;
  EXPECT_EQ(MonthDayText(DateTime(2027, 11, 30), "en-US"), "November 30");
}

TEST(DateTime, KeepsTheCalendarFromYearOne) {
  EXPECT_EQ(DateTime().ToString("dddd d MMM yyyy"), "Monday 1 Jan 0001");
  EXPECT_EQ(DateTime(1970, 1, 1), DateTime::UnixEpoch());
  EXPECT_EQ(DateTime::Max().ToString(), "12/31/9999 23:59:59");
  EXPECT_EQ(DateTime(2024, 1, 9, 20, 5).ToString("M") + " " + DateTime(2024, 1, 9, 20, 5).ToString("t"),
            "January 09 20:05");
  // A day the target month lacks falls back to that month's last: 31 January gives 29 February in
  // 2024, and 29 February a year earlier gives 28 February.
  EXPECT_EQ(DateTime(2024, 1, 31, 8).AddMonths(1), DateTime(2024, 2, 29, 8));
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(-1), DateTime(2023, 2, 28));
  EXPECT_THROW(DateTime().AddDays(INFINITY), ArithmeticError);
}

// The round-trip form is written by a quick road of its own; it must say what the general one says.
TEST(DateTime, WritesTheRoundTripFormAsItsPattern) {
  const DateTime someTick = DateTime(2024, 2, 29, 23, 59) + TimeSpan{TimeSpan::kSecond * 59 + 1234567};
  for (const DateTime date : {DateTime(), DateTime::Max(), DateTime::UnixEpoch(), someTick}) {
    // The quotes make T and Z plain letters, not parts of the pattern.
    EXPECT_EQ(date.ToString("o"), date.ToString("yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'"));
  }
  EXPECT_EQ(someTick.ToString("O"), "2024-02-29T23:59:59.1234567Z");
}
