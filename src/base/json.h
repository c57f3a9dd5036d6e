#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"

// Objects keep their key order. A number with a fraction or exponent is a double; any other is an int32 when it
// fits, else an int64. Throws FormatError, saying where, also for invalid UTF-8 and for nesting deeper than 256.
Value ParseJson(std::string_view text);

// Records are written by their public fields and properties, enumerations as numbers, dates in the "o" form.
// A whole double keeps its ".0" so that it reads back as a double; NaN and the infinities become null.
std::string ToJson(const Value& value);
std::string ToPrettyJson(const Value& value);
// What ToJson gives for the value, or for a text, written at the end of `text`.
void AppendJson(std::string& text, const Value& value);
void AppendJsonText(std::string& text, std::string_view raw);

// Gives the value to write in place of a date or a record, or none to write it as it is.
using JsonReplacer = std::function<std::optional<Value>(const Value&)>;
// As ToJson, but each date and record that is not inside a record is offered to `replace` first. What it gives is
// written the same way, so its own dates and records are offered too.
std::string ToJson(const Value& value, const JsonReplacer& replace);
