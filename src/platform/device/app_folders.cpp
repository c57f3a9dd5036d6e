#include "platform/device/app_folders.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string root;

std::string XdgFolder(const char* variable, const char* underHome) {
  const char* base = std::getenv(variable);
  if (base && base[0] == '/') return std::string(base) + "/vorendal";
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw IoError("There is no home folder; pass --data-dir");
  return Format("{0}/{1}/vorendal", home, underHome);
}

std::string Made(std::string folder) {
  File::MakeFolder(folder);
  return folder;
}

}  // namespace

namespace AppFolders {

void SetRoot(const std::string& folder) {
  root = folder.empty() ? "" : std::filesystem::absolute(folder).lexically_normal().string();
  if (root.size() > 1 && root.ends_with('/')) root.pop_back();
}

std::string Data() { return Made(root.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : root); }

std::string Cache() { return Made(root.empty() ? XdgFolder("XDG_CACHE_HOME", ".cache") : root + "/cache"); }

const std::string& Root() { return root; }

Temporary::Temporary() : previousRoot_(root) { SetRoot(folder_.Path()); }

Temporary::~Temporary() { SetRoot(previousRoot_); }

}  // namespace AppFolders
