/*
 * Rounds to decimals by scaling, and narrows doubles by clamping.
 */
#include "base/numbers.h"

#include "base/errors.h"

namespace {

template <class Round>
double RoundTo(double value, int decimals, Round round) {
  if (std::abs(value) >= 1e16) return value;  // no fraction is left at this size
  const double scale = std::pow(10.0, decimals);
  // With one decimal 0.25 scales to 2.5, which gives 0.2 half-even and 0.3 half-away.
  return round(value * scale) / scale;
}

template <class T>
T Saturate(double value) {
  using Limits = std::numeric_limits<T>;
  if (std::isnan(value)) return 0;
  // The largest int64 becomes 2^63 as a double, one too many; >= catches that value before the
  // cast, which would be undefined for it.
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  return static_cast<T>(value);
}

}  // namespace

double RoundHalfEven(double value, int decimals) {
  return RoundTo(value, decimals, [](double scaled) { return RoundHalfEven(scaled); });
}

double RoundHalfAway(double value, int decimals) {
  return RoundTo(value, decimals, [](double scaled) { return RoundHalfAway(scaled); });
}

int SaturateToInt32(double value) { return Saturate<int>(value); }
int64_t SaturateToInt64(double value) { return Saturate<int64_t>(value); }

void ThrowDivideByZero() { throw ArithmeticError("division by zero"); }
