#pragma once

#include "base/base.h"

// Where the player's files live: the XDG data and cache folders, unless a root is set. Paths have no final slash, and
// the folders exist once they have been asked for.
namespace AppFolders {

// For --data-dir: data goes into the folder itself and the cache into its "cache". Empty restores the XDG folders.
void SetRoot(const std::string& folder);
const std::string& Root();

std::string Data();   // what cannot be fetched again
std::string Cache();  // may be wiped at any time
// Where the game puts pictures for the player to find: its own folder among the player's pictures, or "pictures" of
// the root.
std::string Pictures();

// A fresh install for as long as it lives, for tests and tools. Make it before the engine.
class Temporary {
 public:
  Temporary();
  ~Temporary();

 private:
  File::TemporaryFolder folder_;
  std::string previousRoot_;
};

}  // namespace AppFolders
