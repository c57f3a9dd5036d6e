#pragma once

#include <mutex>
#include <unordered_map>

#include "base/base.h"

class Database;

// The hashes of the session tokens that the server gave and that have not run out or been closed, in memory, so that
// the thread that reads the sockets tells a real session's calls from those that name a token of their own making
// without asking the store. Any thread may use it.
//
// It may hold a hash that the store does not: one whose session was added by a call that was then undone, whose token
// nobody was given, or one of a session that was superseded or replaced. A call with such a token has a lane of its
// own, as before, and is refused as any call with a spent token is. What matters is that no token of a caller's own
// making is in it, and that every live session's is; a session that the store has and this lacks (its closing was
// undone) is put back by the first call that shows it.
class LiveTokens {
 public:
  void Load(Database& database);  // the store's sessions that have not run out, in place of what was held
  void Add(const std::string& hash, DateTime expiresAt);
  void Remove(const std::string& hash);
  bool Holds(const std::string& hash);  // and it has not run out by the server's clock

 private:
  static constexpr size_t kFirstSweep = 1024;
  void ForgetRunOut(DateTime now);

  std::mutex mutex_;
  std::unordered_map<std::string, DateTime> expiries_;
  size_t sweepAt_ = kFirstSweep;  // at this many, those that have run out are forgotten
};
