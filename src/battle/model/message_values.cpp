#include "battle/model/message_values.h"

#include <algorithm>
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

MessageValues::MessageValues(const MessageValues& other) : held_(other.held_) {
  if (other.count_ == 0) return;
  items_ = TakeRoom(other.count_);
  room_ = other.count_;
  for (; count_ < other.count_; ++count_) new (items_ + count_) Entry(other.items_[count_]);
}

MessageValues& MessageValues::operator=(const MessageValues& other) {
  if (this != &other) *this = MessageValues(other);
  return *this;
}

MessageValues& MessageValues::operator=(MessageValues&& other) noexcept {
  if (this != &other) {
    if (room_) Release();
    items_ = std::exchange(other.items_, nullptr);
    count_ = std::exchange(other.count_, 0);
    room_ = std::exchange(other.room_, 0);
    held_ = std::exchange(other.held_, 0);
  }
  return *this;
}

MessageValues::Entry* MessageValues::TakeRoom(uint32_t room) {
  const size_t size = room * sizeof(Entry);
  return static_cast<Entry*>(size <= TreeBlocks::kLargest ? TreeBlocks::Take(size) : ::operator new(size));
}

void MessageValues::GiveRoom(Entry* items, uint32_t room) noexcept {
  const size_t size = room * sizeof(Entry);
  if (size <= TreeBlocks::kLargest) return TreeBlocks::Give(items, size);
  ::operator delete(items, size);
}

void MessageValues::Grow(uint32_t least) {
  // Nearly every list grows once, from none to its first room, as its first value is set: that step takes a block
  // and no more, and the moves of a larger growth stand apart, out of its way.
  if (room_ == 0 && least <= kUsualValues) {
    items_ = static_cast<Entry*>(TreeBlocks::Take(kUsualValues * sizeof(Entry)));
    room_ = kUsualValues;
    return;
  }
  const auto moveInto = [this](uint32_t atLeast) __attribute__((noinline)) {
    const uint32_t room = std::max(atLeast, room_ ? room_ * 2 : kUsualValues);
    Entry* const items = TakeRoom(room);
    for (uint32_t index = 0; index < count_; ++index) {
      new (items + index) Entry(std::move(items_[index]));
      items_[index].~Entry();
    }
    if (room_) GiveRoom(items_, room_);
    items_ = items;
    room_ = room;
  };
  moveInto(least);
}

void MessageValues::Clear() {
  for (uint32_t index = 0; index < count_; ++index) items_[index].~Entry();
  count_ = 0;
  held_ = 0;
}

void MessageValues::Release() noexcept {
  for (uint32_t index = 0; index < count_; ++index) items_[index].~Entry();
  GiveRoom(items_, room_);
  items_ = nullptr;
  count_ = 0;
  room_ = 0;
}

const Value& MessageValues::operator[](const MessageKey& key) const {
  const Value* found = Find(key);
  if (!found) ThrowKey("missing key", key.Text());
  return *found;
}

Dict MessageValues::ToDict() const {
  Dict dict;
  dict.Reserve(Count());
  for (const auto& [key, value] : *this) dict.Set(key.Text(), value);
  return dict;
}

Value MessageValues::ToValue() const { return ToDict(); }

MessageValues MessageValues::FromValue(const Value& value) {
  MessageValues values;
  if (value.IsNone()) return values;
  for (const auto& [key, entry] : value.AsMap()) values.Set(MessageKey(key), Value(entry));
  return values;
}
