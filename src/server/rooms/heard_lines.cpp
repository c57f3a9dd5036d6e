/*
 * Remembers world chat lines in a map keyed by stamp and speaker, beside a queue of keys for each
 * channel that tells their age. Keep writes a new line to the file, if there is one, and then
 * passes it to Hold. The constructor refills memory from the file through the same Hold, which
 * also trims the channel in both places. The map and the queues change together under the mutex,
 * so Recent can look up each key it finds in a queue.
 */
#include "server/rooms/heard_lines.h"

#include "base/json.h"
#include "server/store/database.h"

namespace {

// The file has scripts of its own, as the backend's store has: appended, never changed.
constexpr Sql kScripts[] = {
    R"(
CREATE TABLE heard_lines (               -- a world chat line as its room said it
  stamp INTEGER NOT NULL,                -- the line's TimeStamp: milliseconds of the server's clock
  speaker TEXT NOT NULL,                 -- the speaker's player id
  channel TEXT NOT NULL,
  line TEXT NOT NULL,                    -- the whole line as JSON
  PRIMARY KEY (stamp, speaker)
);
)",
};

}  // namespace

HeardLines::HeardLines() = default;

HeardLines::HeardLines(const std::string& storePath) : store_(std::make_unique<Database>(storePath)) {
  store_->Migrate(kScripts);
  std::lock_guard lock(mutex_);
  // The order by stamp matters: Hold appends to the channel's queue and trims from its front, so
  // rows read out of order would let the wrong lines go.
  for (const Dict& row : store_->Query("SELECT channel, line FROM heard_lines ORDER BY stamp, speaker")) {
    const Value line = ParseJson(row.GetOr("line").ToString());
    Hold(row.GetOr("channel").ToString(),
         {line.Get("TimeStamp").To<int64_t>(), line.Get("Msg").Get("UserId").ToString()}, line);
  }
}

HeardLines::~HeardLines() = default;

void HeardLines::Keep(const std::string& channel, const Value& line) {
  Key key{line.Get("TimeStamp").To<int64_t>(), line.Get("Msg").Get("UserId").ToString()};
  std::lock_guard lock(mutex_);
  // The key holds no channel, so a second line with the same stamp and speaker is dropped even
  // when it comes from elsewhere; the first one stays.
  if (lines_.contains(key)) return;
  if (store_) {
    // A failed write costs the line its place in the file alone: it is logged, and Hold below
    // still takes the line into memory.
    try {
      store_->Run("INSERT OR IGNORE INTO heard_lines (stamp, speaker, channel, line) VALUES (?, ?, ?, ?)", key.first,
                  key.second, channel, ToJson(line));
    } catch (const std::exception& error) {
      Log::Warning("A chat line is heard but not kept: {0}", error.what());
    }
  }
  Hold(channel, key, line);
}

void HeardLines::Hold(const std::string& channel, const Key& key, const Value& line) {
  // A key already held is not queued again; a second entry would outlive the map's line once the
  // first was trimmed, and Recent's lookup would throw.
  if (!lines_.emplace(key, Heard{channel, line}).second) return;
  std::deque<Key>& order = channels_[channel];
  // Age is measured against the line just added, not a clock read here, so a quiet channel keeps
  // its old lines until somebody speaks. A line stamped 100,000,000 lets go of those stamped below
  // 13,600,000.
  order.push_back(key);
  // The line's stamp is the server's clock: what it says is older than a day goes.
  while (!order.empty() && (order.size() > kMostPerChannel || order.front().first < key.first - kKeptMs)) {
    if (store_) {
      try {
        store_->Run("DELETE FROM heard_lines WHERE stamp = ? AND speaker = ?", order.front().first,
                    order.front().second);
      } catch (const std::exception& error) {
        Log::Warning("A chat line of before is not let go: {0}", error.what());
      }
    }
    // The map goes first, since its key is read from the queue's front, which the pop destroys.
    lines_.erase(order.front());
    order.pop_front();
  }
}

std::optional<HeardLines::Heard> HeardLines::Find(int64_t stamp, const std::string& speaker) const {
  std::lock_guard lock(mutex_);
  const auto found = lines_.find({stamp, speaker});
  if (found == lines_.end()) return std::nullopt;
  return found->second;
}

List<Value> HeardLines::Recent(const std::string& channel, size_t count) const {
  std::lock_guard lock(mutex_);
  List<Value> recent;
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return recent;
  const std::deque<Key>& order = found->second;
  // The sizes are compared before they are subtracted, because an unsigned difference would wrap.
  // Of 50 lines with a count of 20 it starts at index 30; of 10 lines it starts at 0.
  for (size_t i = order.size() > count ? order.size() - count : 0; i < order.size(); ++i)
    recent.Add(lines_.at(order[i]).line);
  return recent;
}
