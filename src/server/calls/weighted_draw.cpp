/*
 * Picks indexes at random, by weight or evenly, and turns weights into shares.
 */
#include "server/calls/weighted_draw.h"

#include "server/accounts/secrets.h"

namespace {

constexpr int kSteps = 1 << 30;  // the resolution of a draw

}  // namespace

int DrawIndex(const List<double>& weights) {
  const double total = weights.Sum();
  if (total <= 0) return -1;
  double point = (Secrets::RandomBelow(kSteps) + 0.5) / kSteps * total;
  int last = -1;
  for (int i = 0; i < weights.Count(); ++i) {
    // Weights {1, 0, 3} with point 2.5: 1.5 is left, index 1 is skipped, then -1.5 gives index 2.
    if (weights[i] <= 0) continue;
    point -= weights[i];
    last = i;
    if (point < 0) return i;
  }
  // Reached when rounding leaves the point at zero or above.
  return last;
}

int DrawBelow(int count) { return Secrets::RandomBelow(count); }

List<double> Shares(const List<double>& weights) {
  const double total = weights.Sum();
  return weights.Select([total](double weight) { return total > 0 ? weight / total : 0.0; });
}
