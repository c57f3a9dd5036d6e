#pragma once

#include <mutex>

#include "server/store/database.h"

// The live matches being played, as their rooms keep them, so that a server that stops in the middle of one makes its
// room again when it starts. It writes through a connection of its own, from the rooms' threads.
class KeptMatches {  // [no-reflect]
 public:
  explicit KeptMatches(const std::string& storePath);

  void Keep(const std::string& roomId, const std::string& record);
  void Forget(const std::string& roomId);
  List<std::pair<std::string, std::string>> All();  // room id and record

 private:
  std::mutex mutex_;
  Database store_;
};
