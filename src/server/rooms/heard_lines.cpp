#include "server/rooms/heard_lines.h"

void HeardLines::Keep(const std::string& channel, const Value& line) {
  Key key{line.Get("TimeStamp").To<int64_t>(), line.Get("Msg").Get("UserId").ToString()};
  std::lock_guard lock(mutex_);
  if (!lines_.emplace(key, Heard{channel, line}).second) return;
  order_.push_back(std::move(key));
  if (order_.size() <= kKept) return;
  lines_.erase(order_.front());
  order_.pop_front();
}

std::optional<HeardLines::Heard> HeardLines::Find(int64_t stamp, const std::string& speaker) const {
  std::lock_guard lock(mutex_);
  const auto found = lines_.find({stamp, speaker});
  if (found == lines_.end()) return std::nullopt;
  return found->second;
}
