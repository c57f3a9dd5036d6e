#pragma once

#include <optional>
#include <string_view>

#include "base/base.h"

// A day or moment the server noted in a player's notes. The notes come back from the store as JSON, where a date
// is text, so a note is read here alone: a date, its text (universal time) or its ticks alike. None for anything else.
std::optional<DateTime> NotedTime(const Value& noted);

// Whether the moment noted falls on the server day of `now`.
bool NotedOnDay(const Value& noted, DateTime now);

// For a limit that starts afresh when the server's day turns: true on the first call of a day, which notes the day
// under `key`; false while the noted day is today's.
bool TurnTheDay(Dict& notes, std::string_view key, DateTime now);
