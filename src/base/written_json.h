#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/json.h"

// A map whose JSON is at hand, such as one that was just read from it: where that very map (not an equal copy) is met
// outside a record, the text is written as it stands. It must be what this writer gives for the map.
struct WrittenMap {
  const Dict* map;
  std::string_view text;
};
std::string ToJson(const Value& value, const JsonReplacer& replace, std::span<const WrittenMap> written);
