#pragma once

#include "base/base.h"

// The self-describing binary form of saved values: numbers, texts, dates, lists, maps and records by class and field
// name. A file can be edited, so only the classes that the game saves are written or made. Enumerations come back as
// their numbers, which a record's field accepts.
namespace SavedObject {

std::string Encode(const Value& value);  // throws ArgumentError for what cannot be saved
Value Decode(std::string_view bytes);    // throws FormatError

}  // namespace SavedObject
