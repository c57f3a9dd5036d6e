#include <iostream>

#include "dev/commands.h"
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
    driver.RunScript(script, script_path, [](const std::string& text) { std::cout << text << std::flush; });
  }
  return exception_logged ? 1 : 0;
}
