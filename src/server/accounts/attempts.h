#pragma once

#include <mutex>
#include <unordered_map>

#include "base/base.h"

class Database;

// A limit on how often something may be tried from one source within a window: logins that fail, mails that are asked
// for. The counts live in the store, under a hash of the source, which may be a secret such as a guest's user name.
class AttemptLimit {
 public:
  AttemptLimit(Database& database, std::string_view kind, int most, TimeSpan window);

  bool IsReached(const std::string& source);
  int64_t Count(const std::string& source);  // gives the attempt's id
  // The attempts counted within the window, and when the latest of them was made.
  struct Recent {
    int64_t count = 0;
    DateTime latest;
  };
  Recent Of(const std::string& source);
  static void Forget(Database& database, int64_t attempt);  // one that turned out well

 private:
  std::string KeyOf(const std::string& source) const;

  Database& database_;
  std::string kind_;
  int most_;
  TimeSpan window_;
};

// Work that a source may ask for: a bucket that holds `burst` units and fills at `perSecond`, by the server's clock.
// It lives in memory, and any thread may take from it.
class WorkBudget {
 public:
  WorkBudget(double burst, double perSecond) : burst_(burst), perSecond_(perSecond) {}

  bool Take(const std::string& source);  // one unit, if the source has one left

 private:
  static constexpr size_t kMostKept = 20'000;  // past this, the buckets that have filled up again are forgotten
  struct Bucket {
    double units = 0;
    DateTime at;
  };
  double Level(const Bucket& bucket, DateTime now) const;

  double burst_;
  double perSecond_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};
