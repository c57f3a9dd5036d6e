#pragma once

#include "base/base.h"

class Database;

// A limit on how often something may be tried from one source within a window: logins that fail, mails that are asked
// for. The counts live in the store, under a hash of the source, which may be a secret such as a guest's user name.
class AttemptLimit {
 public:
  AttemptLimit(Database& database, std::string_view kind, int most, TimeSpan window);

  bool IsReached(const std::string& source);
  int64_t Count(const std::string& source);                 // gives the attempt's id
  static void Forget(Database& database, int64_t attempt);  // one that turned out well

 private:
  std::string KeyOf(const std::string& source) const;

  Database& database_;
  std::string kind_;
  int most_;
  TimeSpan window_;
};
