/*
 * Checks the server clock, time zones, weeks, master dates, event periods and the texts for
 * remaining time. The fixture's utcNow and SetZone stand in for the device's clock and zone, so
 * each expected time can be worked out exactly.
 */
#include "core_fixture.h"

#include "core/server_date_time.h"

namespace {

using TimeTest = CoreTest;

TEST_F(TimeTest, TheServerClockRunsASecondAheadOfWhatItWasTold) {
  EXPECT_EQ(Util::GetServerTime(), utcNow.AddHours(9));
  Util::SetServerTime(DateTime(2030, 1, 1));
  utcNow = utcNow.AddMinutes(5);
  // Five minutes pass on the device and the clock adds its one second, which gives 00:05:01.
  const DateTime now(2030, 1, 1, 0, 5, 1);
  EXPECT_EQ(Util::GetServerTime(), now);
  // A window that opens and closes at this very moment is open, so both ends belong to it.
  EXPECT_TRUE(Util::CheckOpenTime(now, now));
  SetZone(10);  // Daylight saving begins.
  EXPECT_EQ(Util::GetServerTime(), now);
}

TEST_F(TimeTest, ZonesAndWeeks) {
  SetZone(5.5);
  // The sign is turned round: 5.5 hours give -330 minutes.
  EXPECT_EQ(Util::TimeZoneOffset().TotalMinutes(), -330);
  for (const int zone : {-3, -2, 0, 1}) {
    SetZone(zone);
    EXPECT_EQ(Util::IsEuropeTimeZone(), zone == -2 || zone == 0) << zone;
  }
  const DateTime sunday(2024, 3, 10, 23);
  // Weeks begin on Monday, and the start keeps the time of day: Sunday the 10th at 23:00 goes back
  // to Monday the 4th at 23:00. An hour later it is Monday, and a new week.
  EXPECT_EQ(Util::GetStartOfWeek(sunday), DateTime(2024, 3, 4, 23));
  EXPECT_TRUE(Util::IsSameWeek(sunday, DateTime(2024, 3, 4)));
  EXPECT_FALSE(Util::IsSameWeek(sunday, sunday.AddHours(1)));
}

TEST_F(TimeTest, AMasterDateIsATextReadAsTheDevicesWallTime) {
  // Nine hours east, as the fixture sets the device.
  const ServerDateTime date = ServerDateTime::FromValue(Value("2024-03-01T00:00:00Z"));
  EXPECT_EQ(date.date, DateTime(2024, 3, 1, 9));
  EXPECT_EQ(date.ToServerTime(), DateTime(2024, 3, 1));
  EXPECT_EQ(date.ToShortDateTimeString(), "2024.03.01 00:00:00");
  EXPECT_EQ(static_cast<std::string>(date), "03/01/2024 09:00:00");
  // A null value gives a fixed early date, while a value of another kind throws.
  EXPECT_EQ(ServerDateTime::FromValue(Value()).date, DateTime(2000, 1, 1));
  for (const Value& other : {Value(20240301), Value(true), Json("['2024-03-01']"), Json("{'date': '2024-03-01'}")}) {
    EXPECT_THROW(ServerDateTime::FromValue(other), FormatError) << ToJson(other);
  }
}

TEST_F(TimeTest, AClosedWindowMovesOnByWholePeriods) {
  // Takes off the second that the server clock runs ahead, so that server time equals utcNow.
  Util::SetServerTime(utcNow.AddSeconds(-1));
  const struct {
    double closedDaysAgo;
    int period, movedDays;
  } cases[] = {{0.001, 7, 7}, {8, 7, 14}, {-1, 7, 0}, {8, -1, 0}, {8, 0, 0}};
  for (const auto& [closedDaysAgo, period, movedDays] : cases) {
    const DateTime closed = utcNow.AddDays(-closedDaysAgo);
    DateTime open = closed.AddDays(-1), close = closed;
    ClientUtil::AdvanceToCurrentPeriod(open, close, period);
    EXPECT_EQ(close, closed.AddDays(movedDays));
    EXPECT_EQ(open, close.AddDays(-1));
  }
}

TEST_F(TimeTest, RemainingTimePicksItsFormat) {
  Localization::Set("REMAINING_TIME_HOUR", "{0}:{1}:{2}");
  Localization::Set("REMAINIG_TIME_DAY_HOUR2", "{0}d {1}h");
  Localization::Set("LABEL_D_DAY", "D-{0}");
  EXPECT_EQ(ClientUtil::GetRemainTimeStr(TimeSpan::FromHours(-30)), "0:0:0");
  EXPECT_EQ(ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(86399), false, true), "23:59:59");
  EXPECT_EQ(ClientUtil::GetRemainTimeStr(TimeSpan::FromHours(24)), "1d 0h");
  // 77 hours are three whole days and five hours, and only the days are shown. The same flags
  // below one day give the clock form.
  EXPECT_EQ(ClientUtil::GetRemainTimeStr(TimeSpan::FromHours(77), false, true), "D-3");
}

}  // namespace
