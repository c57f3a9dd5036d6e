/*
 * Reads, writes and reckons with dates held as one count of ticks. Calendar fields are worked out
 * on demand through std::chrono, shifted by the day number of the Unix epoch. Text comes in
 * through a quick reader for one fixed form or through a general one that moves a cursor along,
 * and goes out by replacing each run of equal format symbols. The time source and the local zone
 * are process-wide settings behind one mutex, and the current time and the local conversions
 * depend on them.
 */
#include "base/date_time.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "base/base.h"

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, TimeSpan::kSecond>>;
// Days from tick zero to the Unix epoch: subtracted on the way into std::chrono, added on the way
// back.
constexpr int64_t kEpochDay = DateTime::UnixEpoch().ticks / TimeSpan::kDay;

// Guards both settings below. It is not recursive, and UtcNow calls the source while holding it,
// so a source must not ask for the time or a local conversion itself.
std::mutex clockLock;
std::function<DateTime()> clockSource;
std::optional<TimeSpan> clockZone;

int64_t DayNumber(DateTime date) { return date.Date().ticks / TimeSpan::kDay; }

std::chrono::year_month_day Civil(DateTime date) {
  return std::chrono::sys_days(std::chrono::days(DayNumber(date) - kEpochDay));
}

// Expects universal time. A zone that was set holds for all dates; otherwise the system's rules
// for that very moment apply, summer time included.
TimeSpan ZoneAt(DateTime universal) {
  const std::lock_guard lock(clockLock);
  if (clockZone) return *clockZone;
  const std::time_t seconds = (universal - DateTime::UnixEpoch()).ticks / TimeSpan::kSecond;
  std::tm local{};
  localtime_r(&seconds, &local);
  return {local.tm_gmtoff * TimeSpan::kSecond};
}

// Reads "date[ time[ zone]]".
// The round-trip form, in which every stored date is written, read without the general reader's search for a form. Any
// other text, and a date that is not one, is left to the general reader, which also says what is wrong.
std::optional<DateTime> ReadRoundTripForm(std::string_view text) {
  // Each '0' stands for any digit, and every other symbol must match exactly.
  constexpr std::string_view shape = "0000-00-00T00:00:00.0000000Z";
  if (text.size() != shape.size()) return std::nullopt;
  for (size_t at = 0; at < shape.size(); ++at) {
    const bool isDigit = text[at] >= '0' && text[at] <= '9';
    if (shape[at] == '0' ? !isDigit : text[at] != shape[at]) return std::nullopt;
  }
  const auto number = [&](size_t at, size_t digits) {
    int64_t value = 0;
    for (size_t place = at; place < at + digits; ++place) value = value * 10 + (text[place] - '0');
    return value;
  };
  const auto part = [&](size_t at, size_t digits) { return static_cast<int>(number(at, digits)); };
  try {
    const DateTime date(part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), part(17, 2));
    // The seven digits are a count of ticks as they stand, a tick being a ten-millionth of a
    // second: ".0000015" adds 15.
    return std::clamp(date + TimeSpan{number(20, 7)}, DateTime::Min(), DateTime::Max());
  } catch (const ArgumentError&) {
    return std::nullopt;
  }
}

// A cursor over the trimmed text. The Take functions move it only on a match, and whatever is left
// after the last part makes the text invalid.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(Text::Trim(text)) {}

  DateTime Read(bool zonedAsLocal) {
    DateTime date = ReadDate();
    if (TakeAny("T ")) date += ReadTime();
    // Subtracting the offset gives universal time: 10:00 +02:00 becomes 08:00. A date without a
    // zone stays as written in both modes.
    if (const auto zone = ReadZone()) date = zonedAsLocal ? (date - *zone).ToLocalTime() : date - *zone;
    if (at_ < text_.size()) Fail();
    return std::clamp(date, DateTime::Min(), DateTime::Max());
  }

 private:
  DateTime ReadDate() {
    const int first = Number(4);
    // Reading starts at byte 0, so the cursor equals the number of digits read. More than two mean
    // a year, so "2024-1-9" and "1/9/2024" are both January 9.
    const bool yearFirst = at_ > 2;
    if (!TakeAny("-/.")) Fail();
    const int second = Number(2);
    if (!TakeAny("-/.")) Fail();
    const int third = Number(yearFirst ? 2 : 4);
    try {
      return yearFirst ? DateTime(first, second, third) : DateTime(third, first, second);
    } catch (const ArgumentError&) {
      // Turns the constructor's error into a FormatError, the only kind that TryParse catches.
      Fail();
    }
  }

  TimeSpan ReadTime() {
    while (TakeAny(" ")) continue;
    int hour = Number(2);
    if (!TakeAny(":")) Fail();
    const int minute = Number(2);
    const int second = TakeAny(":") ? Number(2) : 0;
    int64_t fraction = 0;
    if (TakeAny(".")) {
      // Each digit is worth a tenth of the one before. From the eighth on the unit is 0, so
      // further digits are read but add nothing.
      for (int64_t unit = TimeSpan::kSecond / 10; AtDigit(); unit /= 10) fraction += unit * (text_[at_++] - '0');
    }
    if (hour > 23 || minute > 59 || second > 59) Fail();
    TakeAny(" ");
    // 12 AM becomes 0 and 12 PM stays 12, while 1 PM becomes 13.
    if (TakeWord("AM")) hour %= 12;
    if (TakeWord("PM")) hour = hour % 12 + 12;
    return {hour * TimeSpan::kHour + minute * TimeSpan::kMinute + second * TimeSpan::kSecond + fraction};
  }

  // Nullopt means that no zone was written, which Read treats differently from an offset of zero.
  std::optional<TimeSpan> ReadZone() {
    TakeAny(" ");
    if (TakeAny("Zz") || TakeWord("GMT")) return TimeSpan{};
    const int sign = TakeAny("+") ? 1 : TakeAny("-") ? -1 : 0;
    if (sign == 0) return std::nullopt;
    const int hours = Number(2);
    // The colon may be missing: "+0530", "+05:30" and "+5" are all read.
    const int minutes = TakeAny(":") || AtDigit() ? Number(2) : 0;
    if (hours > 14 || minutes > 59) Fail();
    return TimeSpan{sign * (hours * TimeSpan::kHour + minutes * TimeSpan::kMinute)};
  }

  bool AtDigit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
  bool TakeAny(std::string_view symbols) {
    const bool found = at_ < text_.size() && symbols.find(text_[at_]) != symbols.npos;
    at_ += found;
    return found;
  }
  bool TakeWord(std::string_view word) {
    const bool found = Text::EqualsIgnoreCase(text_.substr(at_, word.size()), word);
    if (found) at_ += word.size();
    return found;
  }
  // Stops at the given count even if more digits follow, which splits "0530" into 05 and 30 and
  // keeps the number within an int.
  int Number(int mostDigits) {
    if (!AtDigit()) Fail();
    int number = 0;
    while (mostDigits-- > 0 && AtDigit()) number = number * 10 + (text_[at_++] - '0');
    return number;
  }
  [[noreturn]] void Fail() const { throw FormatError(Format("\"{0}\" is not a date (at byte {1})", text_, at_)); }

  std::string text_;
  size_t at_ = 0;
};

// A single symbol names a standard format, so "d" is the whole short date and not the day alone.
// Longer formats pass through as custom ones, and an empty one counts as "G".
std::string_view ExpandStandard(std::string_view format) {
  if (format.size() > 1) return format;
  switch (format.empty() ? 'G' : format[0]) {
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'd': return "MM/dd/yyyy";
    case 'M':
    case 'm': return "MMMM dd";
    case 'T': return "HH:mm:ss";
    case 't': return "HH:mm";
    case 's': return "yyyy-MM-dd'T'HH:mm:ss";
    case 'u': return "yyyy-MM-dd HH:mm:ss'Z'";
    case 'o':
    case 'O': return "yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'";
  }
  throw FormatError(Format("\"{0}\" is not a date format", format));
}

// "yyyy-MM-dd'T'HH:mm:ss.fffffff'Z'" digit by digit: every date that a reply or a message carries is written so.
std::string RoundTripText(DateTime date) {
  const std::chrono::year_month_day day = Civil(date);
  const TimeSpan time = date.TimeOfDay();
  std::string text = "0000-00-00T00:00:00.0000000Z";
  // Fills the places from the right, so short numbers get leading zeros: 3 in two places is "03".
  const auto put = [&](size_t at, size_t digits, int64_t number) {
    for (size_t place = at + digits; place-- > at; number /= 10) text[place] = static_cast<char>('0' + number % 10);
  };
  put(0, 4, static_cast<int>(day.year()));
  put(5, 2, static_cast<unsigned>(day.month()));
  put(8, 2, static_cast<unsigned>(day.day()));
  put(11, 2, time.Hours());
  put(14, 2, time.Minutes());
  put(17, 2, time.Seconds());
  put(20, 7, time.ticks % TimeSpan::kSecond);
  return text;
}

// What a run of `count` equal symbols in a custom format stands for.
std::string FormatRun(DateTime date, char symbol, int count) {
  constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
  constexpr std::string_view kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // One symbol writes the number as it is, two pad it to two digits.
  const auto number = [&](int value) { return FormatValue(value, count == 1 ? "D" : "D2"); };
  // Three symbols give the first three letters, four or more the full name.
  const auto name = [&](std::string_view full) { return std::string(count == 3 ? full.substr(0, 3) : full); };
  switch (symbol) {
    case 'y': return count <= 2 ? number(date.Year() % 100) : FormatValue(date.Year(), "D4");
    case 'M': return count <= 2 ? number(date.Month()) : name(kMonths[date.Month() - 1]);
    case 'd': return count <= 2 ? number(date.Day()) : name(kDays[date.DayOfWeek()]);
    case 'H': return number(date.Hour());
    // Maps 0 and 12 to 12, and 13 to 1.
    case 'h': return number((date.Hour() + 11) % 12 + 1);
    case 'm': return number(date.Minute());
    case 's': return number(date.Second());
    // Cut off, not rounded: 1234567 ticks under "fff" give "123".
    case 'f': return FormatValue(date.TimeOfDay().ticks % TimeSpan::kSecond, "D7").substr(0, count);
    case 't': return std::string(date.Hour() < 12 ? "AM" : "PM").substr(0, count);
    // Separators such as '-', ':' and '/' end up here and stand for themselves.
    default: return std::string(count, symbol);
  }
}

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double amount) {
  const double whole = RoundHalfAway(amount);
  // Written as a negated comparison so that NaN fails as well. At 10,000 ticks to the millisecond,
  // the bound keeps the product below 9e18, within int64_t.
  if (!(std::abs(whole) < 9e14)) throw ArithmeticError(Format("{0} ms is not a length of time", amount));
  return {static_cast<int64_t>(whole) * kMillisecond};
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
  const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  // DaysInMonth runs first and throws on a year or month out of range, so the calendar step below
  // gets only real months.
  if (!within(day, 1, DaysInMonth(year, month)) || !within(hour, 0, 23) || !within(minute, 0, 59) ||
      !within(second, 0, 59)) {
    throw ArgumentError(Format("{0}-{1}-{2} {3}:{4}:{5} is not a date", year, month, day, hour, minute, second));
  }
  const std::chrono::sys_days days = std::chrono::year(year) / month / day;
  ticks = (days.time_since_epoch().count() + kEpochDay) * TimeSpan::kDay + hour * TimeSpan::kHour +
          minute * TimeSpan::kMinute + second * TimeSpan::kSecond;
}

int DateTime::DaysInMonth(int year, int month) {
  if (year < 1 || year > 9999 || month < 1 || month > 12)
    throw ArgumentError(Format("{0}-{1} is not a month", year, month));
  return static_cast<unsigned>((std::chrono::year(year) / month / std::chrono::last).day());
}

DateTime DateTime::UtcNow() {
  const std::lock_guard lock(clockLock);
  // A source that has been set replaces the system clock entirely, for Now as well.
  if (clockSource) return clockSource();
  return UnixEpoch() + TimeSpan{std::chrono::floor<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count()};
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }
DateTime DateTime::Parse(std::string_view text) { return DateReader(text).Read(true); }
DateTime DateTime::ParseUtc(std::string_view text) {
  if (const auto date = ReadRoundTripForm(text)) return *date;
  return DateReader(text).Read(false);
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
  try {
    return Parse(text);
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

int DateTime::Year() const { return static_cast<int>(Civil(*this).year()); }
int DateTime::Month() const { return static_cast<unsigned>(Civil(*this).month()); }
int DateTime::Day() const { return static_cast<unsigned>(Civil(*this).day()); }
// Sunday is 0. Day number 0 comes out as 1, a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>(FloorMod(DayNumber(*this) + 1, 7)); }
TimeSpan DateTime::TimeOfDay() const { return {FloorMod(ticks, TimeSpan::kDay)}; }

DateTime DateTime::AddMonths(int months) const {
  // Months are counted through from year 0: January 31, 2024 plus one month is 24289, which
  // divides into year 2024 and month 2. The day is then cut to 29. A result outside years 1 to
  // 9999 throws.
  const int index = Year() * 12 + Month() - 1 + months;
  const int year = index / 12;
  const int month = index % 12 + 1;
  return DateTime(year, month, std::min(Day(), DaysInMonth(year, month))) + TimeOfDay();
}

DateTime DateTime::ToLocalTime() const { return std::clamp(*this + ZoneAt(*this), Min(), Max()); }
// ZoneAt wants universal time, so a first guess at the offset is used to look up the real one. If
// the zone goes from +1 to +2 at 01:00 universal, local 01:30 first gets +2, then the look at
// 23:30 gives +1, and the result is 00:30.
DateTime DateTime::ToUniversalTime() const { return std::clamp(*this - ZoneAt(*this - ZoneAt(*this)), Min(), Max()); }

std::string DateTime::ToString(std::string_view format) const {
  // Keeps the year within the four digits that the forms have room for.
  const DateTime date = std::clamp(*this, Min(), Max());
  if (format == "o" || format == "O") return RoundTripText(date);
  format = ExpandStandard(format);
  std::string text;
  for (size_t at = 0; at < format.size();) {
    const char symbol = format[at];
    // A backslash copies the next symbol literally. At the very end of the format it adds nothing.
    if (symbol == '\\') {
      text += format.substr(at + 1, 1);
      at += 2;
    } else if (symbol == '\'' || symbol == '"') {
      // A quote that is never closed runs to the end of the format.
      const size_t end = std::min(format.find(symbol, at + 1), format.size());
      text += format.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      // "yyyy-MM" falls into the runs "yyyy", "-" and "MM", each replaced on its own.
      const size_t end = std::min(format.find_first_not_of(symbol, at), format.size());
      text += FormatRun(date, symbol, static_cast<int>(end - at));
      at = end;
    }
  }
  return text;
}

// An empty function brings the system clock back.
void Clock::SetSource(std::function<DateTime()> utcNow) {
  const std::lock_guard lock(clockLock);
  clockSource = std::move(utcNow);
}

// Nullopt goes back to the system's zone.
void Clock::SetZone(std::optional<TimeSpan> localMinusUniversal) {
  const std::lock_guard lock(clockLock);
  clockZone = localMinusUniversal;
}

// Only differences between two readings mean anything. SetSource has no effect here.
double Clock::MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
