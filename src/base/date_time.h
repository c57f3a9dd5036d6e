#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A length of time in 100 ns ticks.
struct TimeSpan {
  static constexpr int64_t kMillisecond = 10'000;
  static constexpr int64_t kSecond = 1000 * kMillisecond;
  static constexpr int64_t kMinute = 60 * kSecond;
  static constexpr int64_t kHour = 60 * kMinute;
  static constexpr int64_t kDay = 24 * kHour;

  int64_t ticks = 0;

  // These round to whole milliseconds, and throw ArithmeticError for NaN or an amount out of range.
  static TimeSpan FromMilliseconds(double amount);
  static TimeSpan FromSeconds(double amount) { return FromMilliseconds(amount * 1000); }
  static TimeSpan FromMinutes(double amount) { return FromMilliseconds(amount * 60'000); }
  static TimeSpan FromHours(double amount) { return FromMilliseconds(amount * 3'600'000); }
  static TimeSpan FromDays(double amount) { return FromMilliseconds(amount * 86'400'000); }

  // The parts of a clock reading; all negative for a negative span.
  int Days() const { return static_cast<int>(ticks / kDay); }
  int Hours() const { return static_cast<int>(ticks / kHour % 24); }
  int Minutes() const { return static_cast<int>(ticks / kMinute % 60); }
  int Seconds() const { return static_cast<int>(ticks / kSecond % 60); }
  int Milliseconds() const { return static_cast<int>(ticks / kMillisecond % 1000); }

  double TotalDays() const { return static_cast<double>(ticks) / kDay; }
  double TotalHours() const { return static_cast<double>(ticks) / kHour; }
  double TotalMinutes() const { return static_cast<double>(ticks) / kMinute; }
  double TotalSeconds() const { return static_cast<double>(ticks) / kSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks) / kMillisecond; }

  TimeSpan operator-() const { return {-ticks}; }
  TimeSpan operator+(TimeSpan other) const { return {ticks + other.ticks}; }
  TimeSpan operator-(TimeSpan other) const { return {ticks - other.ticks}; }
  auto operator<=>(const TimeSpan&) const = default;
};

// A wall-clock reading without a zone, in 100 ns ticks from 0001-01-01, which is also the default.
// Arithmetic may pass the ends of the calendar: such a value still compares and subtracts correctly.
struct DateTime {
  int64_t ticks = 0;

  constexpr DateTime() = default;
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);  // throws ArgumentError
  static constexpr DateTime FromTicks(int64_t ticks) {
    DateTime result;
    result.ticks = ticks;
    return result;
  }
  static constexpr DateTime Min() { return {}; }
  static constexpr DateTime Max() { return FromTicks(3'155'378'975'999'999'999); }
  static constexpr DateTime UnixEpoch() { return FromTicks(621'355'968'000'000'000); }
  static DateTime Now();  // the device's local time
  static DateTime UtcNow();
  static int DaysInMonth(int year, int month);

  // Reads ISO 8601, "yyyy/MM/dd", "yyyy.MM.dd" and "MM/dd/yyyy", each with an optional time. A text with a zone
  // ("Z", "+09:00") gives the device's local time in Parse and universal time in ParseUtc; one without is taken
  // as written. They throw FormatError.
  static DateTime Parse(std::string_view text);
  static DateTime ParseUtc(std::string_view text);
  static std::optional<DateTime> TryParse(std::string_view text);

  int Year() const;
  int Month() const;
  int Day() const;
  int DayOfWeek() const;  // Sunday is 0
  int Hour() const { return TimeOfDay().Hours(); }
  int Minute() const { return TimeOfDay().Minutes(); }
  int Second() const { return TimeOfDay().Seconds(); }
  int Millisecond() const { return TimeOfDay().Milliseconds(); }
  TimeSpan TimeOfDay() const;
  DateTime Date() const { return *this - TimeOfDay(); }

  DateTime AddMilliseconds(double amount) const { return *this + TimeSpan::FromMilliseconds(amount); }
  DateTime AddSeconds(double amount) const { return *this + TimeSpan::FromSeconds(amount); }
  DateTime AddMinutes(double amount) const { return *this + TimeSpan::FromMinutes(amount); }
  DateTime AddHours(double amount) const { return *this + TimeSpan::FromHours(amount); }
  DateTime AddDays(double amount) const { return *this + TimeSpan::FromDays(amount); }
  DateTime AddMonths(int months) const;  // the day is clamped to the month's last
  DateTime AddYears(int years) const { return AddMonths(years * 12); }

  // By the zone rules in force on that date.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  // "o" is the round-trip form, marked as universal time; the default is "MM/dd/yyyy HH:mm:ss", "M" the month and
  // day ("January 09"), "t" the short time. Custom formats
  // use y M d H h m s f t, with quotes or a backslash for literal text.
  std::string ToString(std::string_view format = {}) const;

  DateTime operator+(TimeSpan span) const { return FromTicks(ticks + span.ticks); }
  DateTime operator-(TimeSpan span) const { return FromTicks(ticks - span.ticks); }
  DateTime& operator+=(TimeSpan span) { return *this = *this + span; }
  DateTime& operator-=(TimeSpan span) { return *this = *this - span; }
  friend TimeSpan operator-(DateTime a, DateTime b) { return {a.ticks - b.ticks}; }
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The device's clock and time zone, replaceable for tests and for stepped runs.
namespace Clock {
void SetSource(std::function<DateTime()> utcNow);           // an empty function restores the system clock
void SetZone(std::optional<TimeSpan> localMinusUniversal);  // nullopt restores the system zone
double MonotonicSeconds();                                  // never replaced; for measuring
}  // namespace Clock
