/*
 * Predicts what a value becomes after being written as text and read again. ReadsBackPlainly
 * decides whether the shortcut applies and must be asked first, because AsReadBack returns kinds
 * it does not handle unchanged.
 */
#include "core/read_back.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

bool ReadsBackPlainly(const Value& value) {
  switch (value.Kind()) {
    case ValueKind::None:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Enum:
    case ValueKind::Float:
    case ValueKind::Double:
    case ValueKind::Date: return true;
    case ValueKind::Text: return Text::IsValid(value.AsText());
    case ValueKind::List: return std::ranges::all_of(value.AsList().Items(), ReadsBackPlainly);
    case ValueKind::Map:
      // A map with this key is refused at any depth, since the check recurses through lists and
      // maps; empty containers pass.
      return !value.Contains("__type") && std::ranges::all_of(value.AsMap().Items(), [](const Dict::Entry& entry) {
        return Text::IsValid(entry.first) && ReadsBackPlainly(entry.second);
      });
    default: return false;
  }
}

Value AsReadBack(const Value& value) {
  switch (value.Kind()) {
    case ValueKind::Int64:
    case ValueKind::Enum: {
      const auto whole = value.As<int64_t>();
      // 5 held as an int64_t becomes an int, while 3000000000 stays as it is.
      return std::in_range<int>(whole) ? Value(static_cast<int>(whole)) : Value(whole);
    }
    case ValueKind::Float: {
      const auto real = value.As<float>();
      if (!std::isfinite(real)) return {};
      // The shortest digits of the float decide, not its exact value: 0.1f gives "0.1" and so the
      // double 0.1, where a cast would give about 0.10000000149.
      const std::string digits = fmt::format("{}", real);
      double read = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), read);
      return read;
    }
    case ValueKind::Double: return std::isfinite(value.As<double>()) ? value : Value();
    case ValueKind::Date: return DateTime::ParseUtc(value.As<DateTime>().ToString("o"));
    case ValueKind::List: return value.AsList().Select(AsReadBack);
    case ValueKind::Map: {
      Dict map;
      map.Reserve(value.AsMap().Count());
      for (const auto& [key, element] : value.AsMap().Items()) map.Set(key, AsReadBack(element));
      return map;
    }
    default: return value;
  }
}
