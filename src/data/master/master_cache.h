#pragma once

#include "data/master/master_package.h"

// The packages that changed the store, kept on the device as 1.bytes, 2.bytes and so on, so that the next start
// downloads only what is new. Both operations may run on a worker, one at a time.
class MasterCache {
 public:
  // Holds the app version that last completed an update.
  static constexpr std::string_view kVersionPreference = "MasterTableClientVersion";

  explicit MasterCache(const std::string& dataFolder);

  // The packages, oldest first: apply them in that order. Another app version's cache is wiped instead. A damaged file
  // is dropped; the version request then reports its tables as old, and the server sends them again.
  List<MasterPackage> Load(std::string_view cachedByVersion, std::string_view appVersion) const;

  // Keeps the encoded text of a package. Throws IoError; no half-written file is ever left to be loaded.
  void Append(std::string_view encoded) const;

 private:
  List<int> FileNumbers() const;  // ascending
  std::string PathOf(int number) const;

  std::string folder_;
};
