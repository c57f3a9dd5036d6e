/*
 * Turns dotted version text, such as the one the device reports for this build, into numbers that
 * can be compared.
 */
#include "app/startup/my_version.h"

#include "platform/device/device_info.h"

Version Version::Parse(std::string_view text) {
  const List<int> numbers =
      Text::Split(text, '.').Select([](const std::string& part) { return Text::TryParseInt(part).value_or(-1); });
  // A part that is no number became -1, so "1.x" is refused; "1.2" gives {1, 2, -1, -1}. The limit
  // of four also keeps the loop below inside parts.
  if (numbers.Count() < 2 || numbers.Count() > 4 || numbers.Any([](int number) { return number < 0; })) {
    throw FormatError(Format("'{0}' is not a version", text));
  }
  Version version;
  for (int i = 0; i < numbers.Count(); ++i) version.parts[i] = numbers[i];
  return version;
}

std::string MyVersion::version() { return Device::AppVersion(); }

Version MyVersion::GetVersion() { return Version::Parse(version()); }
