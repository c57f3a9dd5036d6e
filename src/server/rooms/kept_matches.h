#pragma once

#include <mutex>

#include "server/store/database.h"

// The live matches being played, as their rooms keep them, so that a server that stops in the middle of one makes its
// room again when it starts. It writes through a connection of its own, from the rooms' threads.
class KeptMatches {  // [no-reflect]
 public:
  explicit KeptMatches(const std::string& storePath);

  // `record` is what a match's room keeps of it without its seeds; `seeds`, given with its first record only, are
  // kept apart, so that the record that each action rewrites stays small.
  void Keep(const std::string& roomId, const std::string& record, const std::string& seeds = {});
  void Forget(const std::string& roomId);
  // Room id and record, with its seeds within it, as the room reads it back.
  List<std::pair<std::string, std::string>> All();

 private:
  std::mutex mutex_;
  Database store_;
};
