#include <benchmark/benchmark.h>

#include "dev/soak/soak.h"

namespace {

constexpr int kBattles = 200;

// The soak's first battles, each played by its bot, replayed from its log and compared. Counts the accepted actions.
void SoakBattles(benchmark::State& state) {
  int64_t actions = 0;
  for (auto _ : state) {
    Soak::Run run;
    for (int seed = 1; seed <= kBattles; ++seed) {
      const std::string failure = run.Play(seed);
      if (!failure.empty()) state.SkipWithError(failure.c_str());
    }
    actions += run.actions;
  }
  state.counters["actions_per_s"] = benchmark::Counter(static_cast<double>(actions), benchmark::Counter::kIsRate);
}
BENCHMARK(SoakBattles)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
