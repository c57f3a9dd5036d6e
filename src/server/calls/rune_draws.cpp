/*
 * Picks a rune by subtracting each chance in turn from a random point scaled to their sum.
 */
#include "server/calls/rune_draws.h"

#include "server/accounts/secrets.h"

namespace {

constexpr int kSteps = 1 << 30;  // the resolution of a draw

}  // namespace

Ref<MasterRune> DrawComposedRune(const List<RuneComposing::Odds>& odds) {
  double total = 0;
  for (const RuneComposing::Odds& entry : odds) total += entry.chance;
  if (odds.Empty() || total <= 0) return nullptr;

  double point = (Secrets::RandomBelow(kSteps) + 0.5) / kSteps * total;
  for (const RuneComposing::Odds& entry : odds) {
    point -= entry.chance;
    if (point < 0) return entry.rune;
  }
  // Rounding can leave the point at zero or just above after the last entry, so that entry takes
  // it.
  return odds.Last().rune;
}
