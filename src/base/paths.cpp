#include "base/paths.h"

#include <filesystem>

const std::string& Paths::BuildDir() {
  static const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return folder;
}

// CMake leaves this link. A path compiled in would keep checkouts from sharing their object files.
const std::string& Paths::SourceDir() {
  static const std::string folder = std::filesystem::weakly_canonical(BuildDir() + "/source");
  return folder;
}
