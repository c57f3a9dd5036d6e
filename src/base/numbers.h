#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Every rounding and narrowing in the rules goes through one of these, so that replays agree on every machine.

inline double RoundHalfEven(double value) { return std::nearbyint(value); }
inline double RoundHalfAway(double value) { return std::round(value); }
double RoundHalfEven(double value, int decimals);
double RoundHalfAway(double value, int decimals);

// Truncate toward zero. NaN and anything out of range give the smallest value of the type.
inline int ToInt32(double value) {
  return value > -2147483649.0 && value < 2147483648.0 ? static_cast<int>(value) : std::numeric_limits<int>::min();
}
inline int64_t ToInt64(double value) {
  return value >= -0x1p63 && value < 0x1p63 ? static_cast<int64_t>(value) : std::numeric_limits<int64_t>::min();
}
inline int FloorToInt(double value) { return ToInt32(std::floor(value)); }
inline int CeilToInt(double value) { return ToInt32(std::ceil(value)); }

int SaturateToInt32(double value);  // truncates, clamping to the range; NaN gives 0
int64_t SaturateToInt64(double value);
inline int WrapToInt32(int64_t value) { return static_cast<int>(value); }  // the low 32 bits

[[noreturn]] void ThrowDivideByZero();

// Integer division by a value from data: a zero divisor throws ArithmeticError.
template <class A, class B, class R = std::common_type_t<A, B>>
  requires std::is_signed_v<R> && std::is_integral_v<R>
R Divide(A dividend, B divisor) {
  if (divisor == 0) ThrowDivideByZero();
  return divisor == -1 ? -static_cast<R>(dividend) : dividend / divisor;
}
template <class A, class B, class R = std::common_type_t<A, B>>
R Remainder(A dividend, B divisor) {  // has the sign of the dividend, like %
  return dividend - Divide(dividend, divisor) * divisor;
}
template <class A, class B, class R = std::common_type_t<A, B>>
R FloorMod(A dividend, B divisor) {  // has the sign of the divisor
  const R rest = Remainder(dividend, divisor);
  return rest != 0 && (rest < 0) != (divisor < 0) ? rest + divisor : rest;
}

// Unlike std::clamp it is defined for low > high: the lower bound is tested first.
template <class T>
T Clamp(T value, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  return value < low ? low : value > high ? high : value;
}
inline float Clamp01(float value) { return Clamp(value, 0, 1); }
