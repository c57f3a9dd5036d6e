/*
 * Works out the data, cache and picture folders anew at each request and creates them. One root,
 * shared by the whole process, decides: while it is set, the environment is not consulted.
 * Temporary swaps that root and puts the old one back, so nested ones must end in reverse order.
 */
#include "platform/device/app_folders.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string root;

std::string Home() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw IoError("There is no home folder; pass --data-dir");
  return home;
}

std::string XdgFolder(const char* variable, const char* underHome) {
  const char* base = std::getenv(variable);
  // A relative path counts as unset. With HOME=/home/me and no XDG_CACHE_HOME, the cache is
  // /home/me/.cache/vorendal.
  if (base && base[0] == '/') return std::string(base) + "/vorendal";
  return Format("{0}/{1}/vorendal", Home(), underHome);
}

// The pictures folder that the desktop's user-dirs.dirs names, else ~/Pictures.
std::string PlayersPictures() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs = (config && config[0] == '/' ? std::string(config) : Home() + "/.config") + "/user-dirs.dirs";
  if (File::Exists(dirs)) {
    for (const std::string& each : Text::Split(File::Read(dirs), '\n')) {
      const std::string line = Text::Trim(each);
      if (!line.starts_with("XDG_PICTURES_DIR=")) continue;
      // The line XDG_PICTURES_DIR="$HOME/Bilder" loses its quotes here and becomes /home/me/Bilder
      // below.
      std::string folder = Text::Replace(line.substr(line.find('=') + 1), "\"", "");
      if (folder.starts_with("$HOME")) folder = Home() + folder.substr(5);
      if (folder.starts_with('/')) return folder;
    }
  }
  return Home() + "/Pictures";
}

std::string Made(std::string folder) {
  File::MakeFolder(folder);
  return folder;
}

}  // namespace

namespace AppFolders {

void SetRoot(const std::string& folder) {
  // Made absolute, so a later change of the working directory does not move it.
  root = folder.empty() ? "" : std::filesystem::absolute(folder).lexically_normal().string();
  // Normalizing keeps a final slash, as in "/srv/save/"; the size test spares "/" itself.
  if (root.size() > 1 && root.ends_with('/')) root.pop_back();
}

std::string Data() { return Made(root.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : root); }

std::string Cache() { return Made(root.empty() ? XdgFolder("XDG_CACHE_HOME", ".cache") : root + "/cache"); }

std::string Pictures() { return Made(root.empty() ? PlayersPictures() + "/Vorendal" : root + "/pictures"); }

const std::string& Root() { return root; }

Temporary::Temporary() : previousRoot_(root) { SetRoot(folder_.Path()); }

// Runs before folder_ is destroyed, so the root does not point at the temporary folder by then.
Temporary::~Temporary() { SetRoot(previousRoot_); }

}  // namespace AppFolders
