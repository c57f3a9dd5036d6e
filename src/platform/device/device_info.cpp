/*
 * Gathers facts from the kernel, the firmware and the locale variables, asking again at each call.
 * Only the install id is stored, in the data folder, so a root for AppFolders must be set before
 * UniqueId is first called. Its random bits come from RandomBytes, which uses libsodium.
 */
#include "platform/device/device_info.h"

#include <sodium.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>

#include "platform/device/app_folders.h"

namespace {

constexpr size_t kIdBytes = 16;

// By the start of a locale name; the first match counts.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"ko", "Korean"},
    {"ja", "Japanese"},
    {"zh_TW", "ChineseTraditional"},
    {"zh_HK", "ChineseTraditional"},
    {"zh", "ChineseSimplified"},
    {"de", "German"},
    {"fr", "French"},
    {"es", "Spanish"},
    {"pt", "Portuguese"},
    {"it", "Italian"},
    {"ru", "Russian"},
    {"th", "Thai"},
    {"vi", "Vietnamese"},
    {"id", "Indonesian"},
};

utsname SystemNames() {
  // Zeroed, so the names are empty strings if uname fails.
  utsname names{};
  uname(&names);
  return names;
}

}  // namespace

namespace Device {

std::string UniqueId() {
  const std::string path = AppFolders::Data() + "/install-id";
  std::string id = File::TryRead(path).value_or("");
  // Anything but exactly 32 lower-case digits is replaced by a new id; even an added line end
  // makes it 33 characters.
  if (id.size() == 2 * kIdBytes && id.find_first_not_of("0123456789abcdef") == id.npos) return id;

  const std::string bytes = RandomBytes(kIdBytes);
  // One more than the digits, for the zero that sodium_bin2hex writes at the end.
  std::array<char, 2 * kIdBytes + 1> digits;
  id = sodium_bin2hex(digits.data(), digits.size(), reinterpret_cast<const unsigned char*>(bytes.data()), kIdBytes);
  File::WriteAtomic(path, id, File::Access::OwnerOnly);
  return id;
}

std::string Name() { return Text::Repair(SystemNames().nodename); }

std::string Model() {
  std::string model;
  // Where the file does not exist, the model stays empty and the architecture is used.
  std::getline(std::ifstream("/sys/devices/virtual/dmi/id/product_name"), model);
  model = Text::Trim(Text::Repair(model));
  return model.empty() ? SystemNames().machine : model;
}

std::string OperatingSystem() {
  const utsname names = SystemNames();
  return std::string(names.sysname) + " " + names.release;
}

std::string AppVersion() { return VORENDAL_VERSION; }

std::string SystemLanguage() {
  // In the order of precedence that POSIX gives them.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* locale = std::getenv(variable);
    if (!locale || !*locale) continue;
    for (const auto& [prefix, language] : kLanguages) {
      if (std::string_view(locale).starts_with(prefix)) return std::string(language);
    }
    // The first variable that is set decides even if its language is not listed: LC_ALL=C with
    // LANG=de_DE gives English, not German.
    break;
  }
  return "English";
}

std::string RandomBytes(size_t count) {
  // Answers 1 when it was already initialized, so calling it each time is fine; only a negative
  // result is a failure.
  if (sodium_init() < 0) throw IoError("There is no source of random numbers");
  std::string bytes(count, '\0');
  randombytes_buf(bytes.data(), count);
  return bytes;
}

}  // namespace Device
