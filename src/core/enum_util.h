#pragma once

#include "base/base.h"

namespace Util {

// Ascending by value. A type that is no enumeration is logged and gives nothing.
template <class E>
List<E> EnumToList() {
  if constexpr (!std::is_enum_v<E>) {
    Log::Error("'{0}' is not enum type", TypeOf<E>().name);
    return {};
  } else {
    List<E> values = EnumValues<E>();
    values.Sort();
    return values;
  }
}

int64_t StringToEnum(const EnumInfo& type, std::string_view name);

// The member of exactly that name. Anything else, a number too, is logged and gives the zero value.
template <class E>
E StringToEnum(std::string_view name) {
  return static_cast<E>(StringToEnum(TypeOf<E>().Enum(), name));
}

// The CardAttribute of an element's name, exactly as written, or of its number in digits; "Random" is one past the
// last. Throws for anything else.
int GetAtb(std::string_view element);

}  // namespace Util
