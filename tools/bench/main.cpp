/*
 * Plays a single start if the environment asks for one, before the benchmark library reads the
 * arguments, and otherwise runs the benchmarks.
 */
#include <benchmark/benchmark.h>

#include "bench/launch_bench.h"

int main(int argc, char** argv) {
  if (const int played = PlayStartAsked(); played >= 0) return played;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
