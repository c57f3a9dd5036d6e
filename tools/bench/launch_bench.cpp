#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/hub/main_menu.h"
#include "app/startup/application.h"
#include "bench/newcomer_start.h"
#include "data/master/master_table.h"
#include "platform/device/app_folders.h"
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

// From nothing to a hub that is ready, the child server's start included and drawing left out. The goals are 1 s and
// 250 MB; run it alone for the second.
void SecondStart(benchmark::State& state) {
  const AppFolders::Temporary install;
  PlayFirstStart();
  for (auto _ : state) {
    MasterTable::Instance().Reset();
    const double began = Clock::MonotonicSeconds();
    Application game({.headless = true});
    Driver(game.GetEngine(), game.GetFrontEnd())
        .WaitUntil([] { return MainMenu::Instance && MainMenu::Instance->ready; }, "the hub");
    state.SetIterationTime(Clock::MonotonicSeconds() - began);
    state.counters["residentMB"] = ResidentMegabytes();
  }
  MasterTable::Instance().Reset();
}
BENCHMARK(SecondStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same start as a player sees it: a real window on the off-screen video driver, every frame drawn with OpenGL.
// The clock is stepped a frame at a time, as the driver does, so the start's own pauses cost frames rather than
// seconds; while an answer is on its way it keeps the pace of the wall. Resident memory here includes the GL driver's.
void SecondStartDrawn(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const AppFolders::Temporary install;
  PlayFirstStart();
  for (auto _ : state) {
    MasterTable::Instance().Reset();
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
    state.SetIterationTime(Clock::MonotonicSeconds() - began);
    state.counters["residentMB"] = ResidentMegabytes();
  }
  MasterTable::Instance().Reset();
  unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK(SecondStartDrawn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
