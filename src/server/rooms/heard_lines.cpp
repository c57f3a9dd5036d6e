#include "server/rooms/heard_lines.h"

void HeardLines::Keep(const std::string& channel, const Value& line) {
  Key key{line.Get("TimeStamp").To<int64_t>(), line.Get("Msg").Get("UserId").ToString()};
  std::lock_guard lock(mutex_);
  if (!lines_.emplace(key, Heard{channel, line}).second) return;
  std::deque<Key>& order = channels_[channel];
  order.push_back(key);
  // The line's stamp is the server's clock: what it says is older than a day goes.
  while (!order.empty() && (order.size() > kMostPerChannel || order.front().first < key.first - kKeptMs)) {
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
  for (size_t i = order.size() > count ? order.size() - count : 0; i < order.size(); ++i)
    recent.Add(lines_.at(order[i]).line);
  return recent;
}
