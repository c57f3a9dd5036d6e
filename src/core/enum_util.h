#pragma once

#include "base/base.h"

namespace Util {

template <class E>
List<E> EnumToList() {  // Ascending by value.
  List<E> values = EnumValues<E>();
  values.Sort();
  return values;
}

int64_t StringToEnum(const EnumInfo& type, std::string_view name);

// The member of exactly that name. Anything else, a number too, is logged and gives the zero value.
template <class E>
E StringToEnum(std::string_view name) {
  return static_cast<E>(StringToEnum(TypeOf<E>().Enum(), name));
}

// The CardAttribute of an element's name; "Random" is one past the last. Throws for an unknown name.
int GetAtb(std::string_view element);

}  // namespace Util
