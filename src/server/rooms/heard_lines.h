#pragma once

#include <deque>
#include <map>
#include <mutex>

#include "base/base.h"

class Database;

// The world chat's lines as its rooms said them, by their stamp and speaker: a report names its lines by these, and
// what is kept with it is what the channel heard, not what the reporter quotes. Each channel keeps its own: a game
// holds what it heard of a channel for as long as it runs, so a line is kept a day, and lines said elsewhere never
// push it out; a channel past kMostPerChannel lines lets its oldest go. A room made anew for a channel tells its
// latest lines from here. Given a file, it keeps them there as well and reads them back when it is made again, so a
// server that restarts still tells a channel's lines of before, with the times they were said. Any thread.
class HeardLines {  // [no-reflect]
 public:
  HeardLines();
  explicit HeardLines(const std::string& storePath);
  ~HeardLines();
  HeardLines(const HeardLines&) = delete;
  HeardLines& operator=(const HeardLines&) = delete;

  static constexpr int64_t kKeptMs = 24 * 60 * 60 * 1000;
  static constexpr size_t kMostPerChannel = 20'000;
  static constexpr const char* kFile = "chat.sqlite";  // in the server's data folder

  struct Heard {
    std::string channel;
    Value line;  // a `ChatInfo` as the room told it
  };

  void Keep(const std::string& channel, const Value& line);
  std::optional<Heard> Find(int64_t stamp, const std::string& speaker) const;
  // The channel's latest `count` lines, oldest first.
  List<Value> Recent(const std::string& channel, size_t count) const;

 private:
  using Key = std::pair<int64_t, std::string>;
  void Hold(const std::string& channel, const Key& key, const Value& line);  // under the mutex
  mutable std::mutex mutex_;
  std::unique_ptr<Database> store_;  // none: the lines last as long as the server runs
  std::map<Key, Heard> lines_;
  std::map<std::string, std::deque<Key>> channels_;  // each one's, oldest first
};
