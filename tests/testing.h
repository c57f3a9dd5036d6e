#pragma once

// Precompiled for every test: the test library, base/, and readable failure messages for base's types.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/base.h"

template <class T>
void PrintTo(const List<T>& list, std::ostream* out) {
  *out << testing::PrintToString(list.Items());
}
template <class K, class V>
void PrintTo(const Map<K, V>& map, std::ostream* out) {
  *out << testing::PrintToString(map.Items());
}
inline void PrintTo(const Value& value, std::ostream* out) { *out << value.ToString(); }
inline void PrintTo(const DateTime& date, std::ostream* out) { *out << date.ToString("o"); }
inline void PrintTo(const Vec2& vector, std::ostream* out) { *out << ToText(vector); }
inline void PrintTo(const Vec3& vector, std::ostream* out) { *out << ToText(vector); }
