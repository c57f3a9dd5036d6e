#pragma once

#include "base/base.h"

// A date of master or server data. It holds the device's local wall time and converts to the server's clock.
// In JSON it is an ISO 8601 text.
struct ServerDateTime {
  DateTime date = DateTime::FromTicks(630'822'816'000'000'000);  // 1 January 2000

  ServerDateTime() = default;
  explicit ServerDateTime(DateTime localTime) : date(localTime) {}
  static ServerDateTime FromServerTime(DateTime time);

  DateTime ToServerTime() const;
  operator DateTime() const { return ToServerTime(); }
  operator std::string() const { return date.ToString(); }  // the stored wall time, in the default form

  // From a date on the server's clock, a date text, or the backend's {"__type": "Date", "iso": text}; nothing gives
  // the default. Throws FormatError for any other value.
  static ServerDateTime FromValue(const Value& value);
  Value ToValue() const { return ToString(); }

  // The texts are in universal time.
  std::string ToString() const;
  std::string ToShortDateTimeString() const;
  std::string ToShortDateString() const;
  std::string ToShortTimeString() const;

  int CompareTo(const ServerDateTime& other) const { return date < other.date ? -1 : other.date < date; }
  friend auto operator<=>(const ServerDateTime&, const ServerDateTime&) = default;
  friend bool operator==(const ServerDateTime&, const ServerDateTime&) = default;
  friend TimeSpan operator-(const ServerDateTime& a, const ServerDateTime& b) { return a.date - b.date; }
};

// The text of a date in the backend's encoding, {"__type": "Date", "iso": text}; none for any other value.
std::optional<std::string> BackendDateText(const Value& value);
