#pragma once

#include "core/enum_util.h"

namespace Util {

// Repeatable draws. `random` is a Ref to a generator whose GetZeroToMann gives 0 to 10000.

// From min up to, but never reaching, max. Always draws, also for an empty range: replays count on it.
// The span and the product wrap at 32 bits, so a span beyond 214748 gives the same (skewed) value everywhere.
template <class Generator>
int RandomRange(const Generator& random, int min, int max) {
  const int64_t draw = random->GetZeroToMann();
  const int span = WrapToInt32(int64_t{max} - min);
  return WrapToInt32(min + int64_t{WrapToInt32(draw * span) / 10001});
}

// From 0 up to, but never reaching, 1.
template <class Generator>
double RandomValue(const Generator& random) {
  return random->GetZeroToMann() / 10001.0;
}

// Draws for display only: they differ from run to run.

int RandomInt();      // Not negative.
double RandomUnit();  // From 0 up to, but never reaching, 1.
// From here on the display draws repeat for the same seed.
void SeedDisplayRandom(uint32_t seed);
double GetNormalDistRandom();

// Repeatable when a generator is given.
template <class E, class Generator = std::nullptr_t>
E GetRandomEnum(const Generator& randomObj = nullptr) {
  const List<E> values = EnumToList<E>();
  if constexpr (!std::is_null_pointer_v<Generator>) {
    if (randomObj) return values[RandomRange(randomObj, 0, values.Count())];
  }
  return values[Remainder(RandomInt(), values.Count())];
}

// Not negative, from a generator made for the call and seeded from the clock: the display seed does not reach them.
List<int> FreshRandomKeys(int count);

// Each item draws a key and the items are ordered by it; items with equal keys keep their order. Not repeatable.
template <class T>
List<T> Randomize(const List<T>& source) {
  const List<int> keys = FreshRandomKeys(source.Count());
  List<std::pair<int, int>> keyed;  // key, index in source
  keyed.Reserve(source.Count());
  for (int i = 0; i < source.Count(); ++i) keyed.Add({keys[i], i});
  keyed.SortBy([](const std::pair<int, int>& item) { return item.first; });
  List<T> shuffled;
  shuffled.Reserve(source.Count());
  for (const auto& item : keyed) shuffled.Add(source[item.second]);
  return shuffled;
}

// Wraps from n = 47 on; 0 for n below 1.
int Fibonacci(int n);
// `sign` is "L", "LE", "E", "GE" or "G"; anything else is false.
bool CheckInequality(std::string_view sign, int64_t left, int64_t right);

double erf(double z);  // Accurate to about 1e-7.
double Phi(double z);
double Phi(double z, double mu, double sigma);
double NORMDIST(double x, double mean, double deviation, bool cumulative);

}  // namespace Util
