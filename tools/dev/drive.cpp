#include <iostream>

#include "dev/commands.h"
#include "dev/duel_by_touch.h"
#include "dev/lessons_by_touch.h"
#include "platform/driver/driver.h"

int Drive(LaunchOptions options, const std::string& script_path) {
  const std::string script =
      script_path == "-" ? std::string(std::istreambuf_iterator<char>(std::cin), {}) : File::Read(script_path);
  // Unless told otherwise a script meets a new player, and leaves the developer's own save alone.
  const File::TemporaryFolder scratch;
  if (options.dataDir.empty()) options.dataDir = scratch.Path();
  options.headless = true;

  // The driver hears exceptions only while it lives; this also covers start-up and shut-down.
  std::atomic<bool> exception_logged = false;
  const Log::Listener listener([&](const LogEntry& entry) {
    if (entry.level == LogLevel::Exception) exception_logged = true;
  });
  {
    Application application(options);
    Driver driver(application.GetEngine(), application.GetFrontEnd());
    driver.Wait(Engine::kFrameSeconds);  // loads the start scene
    // A live match is played to its end as a player would, for a second game that meets another in a duel.
    driver.AddCommand("play-duel", 0, [&driver](const List<std::string>&) {
      if (!PlayDuelByTouch(driver)) throw DriveError("the match did not end in 400 moves");
    });
    // The lessons of a newcomer's first minutes: the first battle, then those of the hub, which lead through a summon
    // and its reveal.
    AddLessonCommands(driver);
    driver.RunScript(script, script_path, [](const std::string& text) { std::cout << text << std::flush; });
  }
  return exception_logged ? 1 : 0;
}
