#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/hub/main_menu.h"
#include "app/startup/application.h"
#include "base/paths.h"
#include "bench/launch_bench.h"
#include "bench/newcomer_start.h"
#include "data/master/master_table.h"
#include "platform/device/app_folders.h"
#include "platform/device/child_process.h"
#include "platform/driver/driver.h"

namespace {

void PlayFirstStart() {
  Application game({.headless = true});
  Driver driver(game.GetEngine(), game.GetFrontEnd());
  PlayNewcomerUntil(driver, "expect gold");
}

double ResidentMegabytes() {
  double totalPages = 0, residentPages = 0;
  std::ifstream("/proc/self/statm") >> totalPages >> residentPages;
  return residentPages * 4096 / 1e6;
}

struct Start {
  double seconds = 0;
  double residentMB = 0;  // at the hub, with the game still open
};

// The drawn start from nothing to the hub's first frame on screen. The clock is stepped a frame at a time,
// as the driver does, so the start's own pauses cost frames rather than seconds; while an answer is on its way it keeps
// the pace of the wall.
Start DrawnStart() {
  const double began = Clock::MonotonicSeconds();
  Application game({});
  Engine& engine = game.GetEngine();
  const double give_up = began + Driver::kPatience;
  while (!(MainMenu::Instance && MainMenu::Instance->ready)) {
    if (Clock::MonotonicSeconds() > give_up) throw Error("The hub never became ready");
    if (engine.IsAwaitingOutside()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.Step(0.002f, true);
    } else {
      engine.Step(Engine::kFrameSeconds, true);
    }
  }
  engine.Step(Engine::kFrameSeconds, true);  // the hub's first frame on screen
  const double seconds = Clock::MonotonicSeconds() - began;
  return {seconds, ResidentMegabytes()};
}

Start HeadlessStart() {
  const double began = Clock::MonotonicSeconds();
  Application game({.headless = true});
  Driver(game.GetEngine(), game.GetFrontEnd())
      .WaitUntil([] { return MainMenu::Instance && MainMenu::Instance->ready; }, "the hub");
  const double seconds = Clock::MonotonicSeconds() - began;
  return {seconds, ResidentMegabytes()};
}

constexpr const char* kStartVariable = "VORENDAL_BENCH_START";
constexpr const char* kRootVariable = "VORENDAL_BENCH_ROOT";

// From nothing to a hub that is ready, the child server's start included and drawing left out. The goals are 1 s and
// 250 MB; run it alone for the second.
void SecondStart(benchmark::State& state) {
  const AppFolders::Temporary install;
  PlayFirstStart();
  for (auto _ : state) {
    MasterTable::Instance().Reset();
    const Start played = HeadlessStart();
    state.SetIterationTime(played.seconds);
    state.counters["residentMB"] = played.residentMB;
  }
  MasterTable::Instance().Reset();
}
BENCHMARK(SecondStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same start as a player sees it: a real window on the off-screen video driver, every frame drawn with OpenGL.
// Resident memory here includes the GL driver's.
void SecondStartDrawn(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const AppFolders::Temporary install;
  PlayFirstStart();
  for (auto _ : state) {
    MasterTable::Instance().Reset();
    const Start played = DrawnStart();
    state.SetIterationTime(played.seconds);
    state.counters["residentMB"] = played.residentMB;
  }
  MasterTable::Instance().Reset();
  unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK(SecondStartDrawn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Each iteration a second start in a process of its own, as a player's is: nothing that the first start or an earlier
// iteration drew, loaded or allocated is at hand.
void SecondStartInItsOwnProcess(benchmark::State& state, const char* start) {
  const AppFolders::Temporary install;
  PlayFirstStart();
  MasterTable::Instance().Reset();
  setenv(kStartVariable, start, 1);
  setenv(kRootVariable, AppFolders::Root().c_str(), 1);
  for (auto _ : state) {
    ChildProcess child(Paths::BuildDir() + "/vorendal-bench", {});
    const std::optional<std::string> line = child.ReadLine(2 * Driver::kPatience);
    double seconds = 0, resident = 0;
    if (!line || !(std::istringstream(*line) >> seconds >> resident))
      throw Error("The start in its own process failed");
    state.SetIterationTime(seconds);
    state.counters["residentMB"] = resident;
  }
  unsetenv(kStartVariable);
  unsetenv(kRootVariable);
}
BENCHMARK_CAPTURE(SecondStartInItsOwnProcess, Headless, "headless")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SecondStartInItsOwnProcess, Drawn, "drawn")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int PlayStartAsked() {
  const char* start = std::getenv(kStartVariable);
  if (!start) return -1;
  const std::string_view kind = start;
  const char* root = std::getenv(kRootVariable);
  if (!root || (kind != "drawn" && kind != "headless")) {
    std::cerr << kStartVariable << " is \"drawn\" or \"headless\", and " << kRootVariable << " names the folder\n";
    return 1;
  }
  if (kind == "drawn") setenv("SDL_VIDEODRIVER", "offscreen", 1);
  AppFolders::SetRoot(root);
  const Start played = kind == "drawn" ? DrawnStart() : HeadlessStart();
  std::cout << played.seconds << ' ' << played.residentMB << std::endl;
  return 0;
}
