/*
 * Converts dates between the server's clock and the local wall time that is stored, and reads and
 * prints them. Both directions use the one offset from the server clock, so a round trip returns
 * the same date while that offset stands.
 */
#include "core/server_date_time.h"

#include "base/json.h"
#include "core/server_clock.h"

// The offset is universal minus local, so subtracting it gives local time: two hours east of
// Greenwich it is -2 h, and 10:00 on the server is stored as 12:00.
ServerDateTime ServerDateTime::FromServerTime(DateTime time) { return ServerDateTime(time - Util::TimeZoneOffset()); }

DateTime ServerDateTime::ToServerTime() const { return date + Util::TimeZoneOffset(); }

ServerDateTime ServerDateTime::FromValue(const Value& value) {
  if (value.IsDate()) return FromServerTime(value.As<DateTime>());
  if (value.IsText()) return ServerDateTime(DateTime::Parse(value.AsText()));
  if (const auto iso = BackendDateText(value)) return ServerDateTime(DateTime::Parse(*iso));
  if (value.IsNone()) return {};
  throw FormatError("a date is written as a text, not as " + ToJson(value));
}

std::string ServerDateTime::ToString() const { return date.ToUniversalTime().ToString("o"); }

std::string ServerDateTime::ToShortDateTimeString() const {
  return date.ToUniversalTime().ToString("yyyy.MM.dd HH:mm:ss");
}

std::string ServerDateTime::ToShortDateString() const { return date.ToUniversalTime().ToString("yyyy.MM.dd"); }

std::string ServerDateTime::ToShortTimeString() const { return date.ToUniversalTime().ToString("HH:mm:ss"); }

std::optional<std::string> BackendDateText(const Value& value) {
  if (!value.IsMap() || value.Get("__type").ToString() != "Date") return std::nullopt;
  return value["iso"].ToString();
}
