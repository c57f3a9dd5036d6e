#include "server/calls/server_day.h"

std::optional<DateTime> NotedTime(const Value& noted) {
  if (noted.IsDate()) return noted.As<DateTime>();
  if (noted.IsInteger()) return DateTime::FromTicks(noted.To<int64_t>());
  if (!noted.IsText()) return std::nullopt;
  try {
    return DateTime::ParseUtc(noted.AsText());
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

bool NotedOnDay(const Value& noted, DateTime now) {
  const std::optional<DateTime> time = NotedTime(noted);
  return time && time->Date() == now.Date();
}

bool TurnTheDay(Dict& notes, std::string_view key, DateTime now) {
  const std::string name(key);
  // A day noted after today (the clock set back) does not open the day again either.
  const std::optional<DateTime> noted = NotedTime(notes.GetOr(name));
  if (noted && noted->Date() >= now.Date()) return false;
  notes.Set(name, now.Date());
  return true;
}
