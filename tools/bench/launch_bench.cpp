#include <benchmark/benchmark.h>

#include <fstream>

#include "app/hub/main_menu.h"
#include "app/startup/application.h"
#include "data/master/master_table.h"
#include "platform/device/app_folders.h"
#include "platform/driver/driver.h"

namespace {

void PlayFirstStart() {
  Application game({.headless = true});
  Driver driver(game.GetEngine(), game.GetFrontEnd());
  for (const char* target : {"allButton", "start", "guest"}) {
    driver.WaitFor(target);
    driver.Tap(target);
  }
  driver.WaitFor("nameInput");
  driver.Type("Rowan");
  driver.Tap("okBtn");
  driver.Wait(1);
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

}  // namespace
