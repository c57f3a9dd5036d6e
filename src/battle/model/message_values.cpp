#include "battle/model/message_values.h"

#include <mutex>
#include <unordered_set>

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The names given at run time, each kept once for the life of the program. Battles run on several threads.
std::string_view KeepName(std::string_view text) {
  static std::mutex lock;
  // Never freed: a message may be read as the program ends.
  static auto* kept = new std::unordered_set<std::string, TextHash, std::equal_to<>>();
  const std::lock_guard<std::mutex> hold(lock);
  auto found = kept->find(text);
  if (found == kept->end()) found = kept->emplace(text).first;
  return *found;
}

}  // namespace

MessageKey MessageKey::Kept() const {
  MessageKey kept = *this;
  kept.text_ = KeepName(text_);
  kept.lasting_ = true;
  return kept;
}

const Value& MessageValues::operator[](const MessageKey& key) const {
  const Value* found = Find(key);
  if (!found) ThrowKey("missing key", key.Text());
  return *found;
}

Dict MessageValues::ToDict() const {
  Dict dict;
  dict.Reserve(Count());
  for (const auto& [key, value] : entries_) dict.Set(key.Text(), value);
  return dict;
}

Value MessageValues::ToValue() const { return ToDict(); }

MessageValues MessageValues::FromValue(const Value& value) {
  MessageValues values;
  if (value.IsNone()) return values;
  for (const auto& [key, entry] : value.AsMap()) values.Set(MessageKey(key), Value(entry));
  return values;
}
