#pragma once

#include "base/base.h"

namespace Util {

// [a, b, c] taken two at a time gives aa, ab, ac, bb, bc, cc.
template <class T>
List<List<T>> CombinationsWithRepetition(const List<T>& elements, int size) {
  if (size < 0) throw ArgumentError("a combination cannot have a negative size");
  List<List<T>> combinations;
  List<T> chosen;
  const auto extend = [&](const auto& self, int first) -> void {
    if (chosen.Count() == size) return combinations.Add(chosen);
    for (int i = first; i < elements.Count(); ++i) {
      chosen.Add(elements[i]);
      self(self, i);
      chosen.RemoveAt(chosen.Count() - 1);
    }
  };
  extend(extend, 0);
  return combinations;
}

// Each item of `second` cancels one equal item of `first`.
template <class T>
List<T> Difference(const List<T>& first, List<T> second) {
  return first.Where([&](const T& item) { return !second.Remove(item); });
}

// How often each item occurs, in order of first occurrence.
template <class T>
Map<T, int> ListToCountDictionary(const List<T>& list) {
  Map<T, int> counts;
  for (const T& item : list) ++counts.GetOrAdd(item);
  return counts;
}

template <class T>
void Swap(T& a, T& b) {
  std::swap(a, b);
}

}  // namespace Util
