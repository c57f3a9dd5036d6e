#include <iostream>

#include "data/master/master_source.h"
#include "dev/commands.h"
#include "dev/data_check/data_check.h"
#include "platform/scene/scene_check.h"
#include "server/calls/shop_goods.h"

namespace {

// A check gives one line for each fault. It runs with an engine and the built-in texts.
struct ContentCheck {
  std::string_view name;
  List<std::string> (*run)();
};

constexpr ContentCheck kChecks[] = {
    {"master data",
     [] {
       return CheckMasterData(MasterSource::Load(), ShopGoods::ReadFiles(Paths::SourceDir() + "/content/server"));
     }},
    {"texts", [] { return CheckTextFiles(Paths::SourceDir() + "/content/text"); }},
    {"scenes and templates", CheckSceneFiles},
};

// An error that a check throws or logs is a fault too.
List<std::string> FaultsOf(const ContentCheck& check) {
  const Log::Capture log;
  List<std::string> faults;
  try {
    LoadBuiltInTexts();
    Engine engine;
    const std::unique_ptr<FrontEnd> front_end = OpenFrontEnd(engine, {.headless = true});
    faults = check.run();
  } catch (const std::exception& error) {
    faults.Add(error.what());
  }
  faults.AddRange(log.entries.Select(&LogEntry::message));
  return faults.Distinct();
}

}  // namespace

int CheckContent() {
  int total = 0;
  for (const ContentCheck& check : kChecks) {
    const List<std::string> faults = FaultsOf(check);
    for (const std::string& fault : faults) std::cout << fault << "\n";
    std::cout << check.name << ": " << (faults.Empty() ? "ok" : Format("{0} faults", faults.Count())) << std::endl;
    total += faults.Count();
  }
  return total == 0 ? 0 : 1;
}
