#pragma once

#include <deque>
#include <map>
#include <mutex>

#include "base/base.h"

// The world chat's lines as its rooms said them, the latest few thousand, by their stamp and speaker: a report names
// its lines by these, and what is kept with it is what the channel heard, not what the reporter quotes. Any thread.
class HeardLines {  // [no-reflect]
 public:
  static constexpr size_t kKept = 5000;

  struct Heard {
    std::string channel;
    Value line;  // a `ChatInfo` as the room told it
  };

  void Keep(const std::string& channel, const Value& line);
  std::optional<Heard> Find(int64_t stamp, const std::string& speaker) const;

 private:
  using Key = std::pair<int64_t, std::string>;
  mutable std::mutex mutex_;
  std::map<Key, Heard> lines_;
  std::deque<Key> order_;  // oldest first
};
