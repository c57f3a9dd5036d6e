#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/value.h"

// One value in a standard ("N0", "D2", "F1", "P0", "X8", "E2", "G", "R") or custom ("#,##0", "0.#%", "+#;-#;0")
// numeric format, or in a date format. Halves round away from zero. With no format, numbers take their shortest form.
std::string FormatValue(const Value& value, std::string_view format);

// The composite formatter: "{index[,width][:format]}", with "{{" and "}}" for braces. Surplus arguments are ignored.
// A malformed text or a missing argument throws FormatError.
std::string FormatList(std::string_view format, std::span<const Value> arguments);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::array<Value, sizeof...(Args)> arguments{Value(args)...};
  return FormatList(format, arguments);
}

inline std::string ToText(const Value& value) { return value.ToString(); }
