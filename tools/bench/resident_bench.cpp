#include <benchmark/benchmark.h>

#include <cstdlib>
#include <regex>

#include "base/paths.h"
#include "platform/device/child_process.h"

namespace {

// Seconds of the wall clock: an hour unless VORENDAL_PLAY_SECONDS says otherwise (a minute or two for a smoke run).
double PlaySeconds() {
  const char* set = std::getenv("VORENDAL_PLAY_SECONDS");
  return set && std::atof(set) > 0 ? std::atof(set) : 3600;
}

// Resident memory after an hour of play: `vorendal-dev resident` in a process of its own, so that nothing another
// benchmark left behind counts, plays a grown player at random by touch against the local server, through screens and
// battles, and samples its resident memory each minute (each tenth of the time, for a run shorter than ten minutes).
void ResidentMemoryOverPlay(benchmark::State& state) {
  const double seconds = PlaySeconds();
  const double every = std::min(60.0, seconds / 10);
  for (auto _ : state) {
    ChildProcess play(Paths::BuildDir() + "/vorendal-dev",
                      {"resident", "--seconds", Format("{0}", seconds), "--sample-every", Format("{0}", every)});
    const std::regex last(
        R"(resident start ([\d.]+) MB peak ([\d.]+) MB end ([\d.]+) MB growth (-?[\d.]+) MB leak (\w+) parts (\d+) faulty (\d+))");
    std::smatch found;
    std::string verdict;
    // A part of the random player's ends within a few minutes of the time; a sample comes every interval.
    while (const std::optional<std::string> line = play.ReadLine(every + 600)) {
      if (line->starts_with("resident: ")) verdict = line->substr(10);
      if (std::regex_search(*line, found, last)) break;
    }
    if (found.empty()) return state.SkipWithError("the play ended without its figures");
    state.counters["start_MB"] = std::stod(found[1]);
    state.counters["peak_MB"] = std::stod(found[2]);
    state.counters["end_MB"] = std::stod(found[3]);
    state.counters["growth_MB"] = std::stod(found[4]);
    state.counters["faulty_parts"] = std::stod(found[7]);
    state.SetLabel(Format("{0} s of play in {1} parts; {2}", seconds, found[6].str(), verdict));
    if (found[5] == "yes") state.SkipWithError(("RESIDENT MEMORY LEAKS: " + verdict).c_str());
  }
}
BENCHMARK(ResidentMemoryOverPlay)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
