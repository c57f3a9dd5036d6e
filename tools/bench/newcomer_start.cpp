/*
 * Plays the newcomer script on a driver up to a chosen line.
 */
#include "bench/newcomer_start.h"

#include "base/paths.h"
#include "dev/lessons_by_touch.h"
#include "platform/driver/driver.h"

void PlayNewcomerUntil(Driver& driver, std::string_view until) {
  const std::string road = File::Read(Paths::SourceDir() + "/tests/app/newcomer.drive");
  // The newline in front makes the match begin a line, and end + 1 below keeps it in the part
  // played.
  const size_t end = road.find("\n" + std::string(until));
  if (end == std::string::npos) throw Error(Format("newcomer.drive has no line {0}", until));
  AddLessonCommands(driver);
  driver.RunScript(road.substr(0, end + 1), "newcomer.drive", [](const std::string&) {});
}
