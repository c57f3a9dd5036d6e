/*
 * Supplies display randomness, normal distribution functions and small numeric helpers. The
 * display draws share one locked generator, so threads can draw at once and a new seed affects
 * them all; FreshRandomKeys makes its own generator instead.
 */
#include "core/math_util.h"

#include <chrono>
#include <mutex>
#include <numbers>
#include <random>

namespace {

uint32_t ClockSeed() {
  return static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

// One for the whole game, seeded from the clock when it is first drawn from.
struct DisplayDraws {
  std::mutex lock;
  std::mt19937 generator{ClockSeed()};

  uint32_t Next() {
    const std::scoped_lock held(lock);
    return generator();
  }
};

DisplayDraws& Display() {
  static DisplayDraws draws;
  return draws;
}

}  // namespace

namespace Util {

// Dropping one bit keeps the sign bit clear: the largest draw, 4294967295, gives 2147483647.
int RandomInt() { return static_cast<int>(Display().Next() >> 1); }

double RandomUnit() { return static_cast<double>(Display().Next()) * 0x1p-32; }

void SeedDisplayRandom(uint32_t seed) {
  // Takes the same lock as Next, so no draw sees a half-seeded generator.
  const std::scoped_lock held(Display().lock);
  Display().generator.seed(seed);
}

List<int> FreshRandomKeys(int count) {
  std::mt19937 generator(ClockSeed());
  List<int> keys;
  keys.Reserve(count);
  for (int i = 0; i < count; ++i) keys.Add(static_cast<int>(generator() >> 1));
  return keys;
}

double GetNormalDistRandom() {
  // The Box-Muller transform. RandomUnit can give 0 but not 1, so 1 minus it stays above 0 and the
  // logarithm stays finite.
  const double radius = std::sqrt(-2 * std::log(1 - RandomUnit()));
  return radius * std::sin(2 * std::numbers::pi * (1 - RandomUnit()));
}

int Fibonacci(int n) {
  // Unsigned, because overflow then wraps instead of being undefined. The pair runs (0,1), (1,1),
  // (1,2), (2,3), so n = 3 gives 2.
  uint32_t current = 0;
  uint32_t next = 1;
  for (int i = 0; i < n; ++i) current = std::exchange(next, next + current);
  return static_cast<int>(current);
}

bool CheckInequality(std::string_view sign, int64_t left, int64_t right) {
  if (sign == "L") return left < right;
  if (sign == "LE") return left <= right;
  if (sign == "E") return left == right;
  if (sign == "GE") return left >= right;
  return sign == "G" && left > right;
}

double erf(double z) {
  // A Chebyshev fit of the complementary function, highest power first.
  constexpr double kCoefficients[] = {0.17087277,  -0.82215223, 1.48851587, -1.13520398, 0.27886807,
                                      -0.18628806, 0.09678418,  0.37409196, 1.00002368,  -1.26551223};
  // The fit works on the size of z, and the sign is applied at the end. At z = 0, t is 1 and the
  // result is about -3e-8, not exactly 0.
  const double t = 1 / (1 + 0.5 * std::abs(z));
  double polynomial = 0;
  for (const double coefficient : kCoefficients) polynomial = polynomial * t + coefficient;
  const double tail = t * std::exp(polynomial - z * z);
  return z >= 0 ? 1 - tail : tail - 1;
}

double Phi(double z) { return (erf(z / std::numbers::sqrt2) + 1) * 0.5; }

double Phi(double z, double mu, double sigma) { return Phi((z - mu) / sigma); }

double NORMDIST(double x, double mean, double deviation, bool cumulative) {
  if (cumulative) return Phi(x, mean, deviation);
  constexpr double kRootOfTwoPi = 2.5066282746310002;
  const double z = (x - mean) / deviation;
  return std::exp(-0.5 * z * z) / (deviation * kRootOfTwoPi);
}

}  // namespace Util
