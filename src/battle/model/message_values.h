#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/tree_blocks.h"
#include "base/value.h"

// The name of a value on a battle message. A name written in the code is hashed as the program is compiled, so that
// setting and finding a value compares two numbers and copies no text: an attack sets some hundred of them.
//
//   message->Set("Recover", amount);           // hashed at compile time
//   message->Set(MessageKey(name), amount);    // any other text, hashed as it is given
class MessageKey {  // [no-reflect]
 public:
  template <size_t N>
  consteval MessageKey(const char (&text)[N])
      : text_(text, N - 1), hash_(HashOf(text_)), lasting_(true), ruleName_(IsRuleName(text_)) {}
  // A text that may not outlive the call: a message that keeps the value keeps a lasting copy of the name.
  explicit MessageKey(std::string_view text) : text_(text), hash_(HashOf(text)), ruleName_(IsRuleName(text)) {}
  explicit MessageKey(const std::string& text) : MessageKey(std::string_view(text)) {}

  std::string_view Text() const { return text_; }
  uint32_t Hash() const { return hash_; }
  // Whether it is the name of a value that the rules read back (`RuleValue`), which a message takes only under its
  // RuleValue. Told as the name is made: for a name written in the code, as the program is compiled.
  constexpr bool NamesRuleValue() const { return ruleName_; }
  // The same name, whose text lasts as long as the program (names are few, and each is kept once).
  MessageKey Lasting() const { return lasting_ ? *this : Kept(); }

  bool operator==(const MessageKey& other) const {
    return hash_ == other.hash_ && text_.size() == other.text_.size() &&
           (text_.data() == other.text_.data() || text_ == other.text_);
  }

  static constexpr uint32_t HashOf(std::string_view text) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
  }

  // Agrees with the names of RuleValue (asserted where they are listed). Most keys differ from every name in length.
  static constexpr bool IsRuleName(std::string_view key) {
    switch (key.size()) {
      case 3: return key == "Atb";
      case 5: return key == "MonID" || key == "Dodge";
      case 6: return key == "Damage" || key == "Missed";
      case 7: return key == "IsDodge";
      case 10: return key == "RealDamage" || key == "DamageType";
      case 11: return key == "RealRecover";
      case 14: return key == "DamageOnHealth";
      case 16: return key == "DamagedByMonster";
      default: return false;
    }
  }

 private:
  MessageKey Kept() const;

  std::string_view text_;
  uint32_t hash_ = 0;
  bool lasting_ = false;
  bool ruleName_ = false;
};

// The values that a message shows, in the order they were first set. Keys are compared by their hash and length
// before their text, and a message's few values are searched in a line. The values lie side by side in one block,
// cut beside its message's from its thread's piece (`TreeBlocks`): the first room, for the few that most messages
// carry, is taken by a test and a call rather than a list's growth.
class MessageValues {
 public:
  struct Entry {  // [no-reflect]
    MessageKey key;
    Value value;
  };

  MessageValues() = default;
  MessageValues(const MessageValues& other);
  MessageValues(MessageValues&& other) noexcept
      : items_(std::exchange(other.items_, nullptr)),
        count_(std::exchange(other.count_, 0)),
        room_(std::exchange(other.room_, 0)),
        held_(std::exchange(other.held_, 0)) {}
  MessageValues& operator=(const MessageValues& other);
  MessageValues& operator=(MessageValues&& other) noexcept;
  ~MessageValues() {
    if (room_) Release();
  }

  int Count() const { return static_cast<int>(count_); }
  bool Empty() const { return count_ == 0; }
  bool Contains(const MessageKey& key) const { return IndexOf(key) >= 0; }
  const Value* Find(const MessageKey& key) const {
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &items_[index].value;
  }
  const Value& operator[](const MessageKey& key) const;  // throws KeyError when absent

  void Set(const MessageKey& key, Value&& value) {  // inserts, or replaces in place
    // Nearly every value set is a message's first under its name: those pass the search by.
    if (MayHold(key)) {
      const int index = IndexOf(key);
      if (index >= 0) {
        items_[index].value = std::move(value);
        return;
      }
    }
    const MessageKey lasting = key.Lasting();
    if (count_ == room_) Grow(count_ + 1);
    new (items_ + count_) Entry{lasting, std::move(value)};  // made in place: a Value moved once
    ++count_;
    held_ |= BitOf(key);
  }
  void Set(const MessageKey& key, const Value& value) { Set(key, Value(value)); }
  void Clear();  // keeps the room
  void Reserve(int count) {
    if (count > 0 && static_cast<uint32_t>(count) > room_) Grow(static_cast<uint32_t>(count));
  }

  // `for (const auto& [key, value] : message->Params)`, key being a MessageKey.
  std::span<const Entry> Items() const { return {items_, count_}; }
  const Entry* begin() const { return items_; }
  const Entry* end() const { return items_ + count_; }

  // As a map of texts, and back: the form that reflection, logs and tests see.
  Value ToValue() const;
  static MessageValues FromValue(const Value& value);
  Dict ToDict() const;

  int IndexOf(const MessageKey& key) const {
    if (!MayHold(key)) return -1;
    for (uint32_t index = 0; index < count_; ++index) {
      if (items_[index].key == key) return static_cast<int>(index);
    }
    return -1;
  }

 private:
  // Most messages carry a few values: room for them at once spares growing the list one by one.
  static constexpr uint32_t kUsualValues = 8;
  static_assert(kUsualValues * sizeof(Entry) <= TreeBlocks::kLargest);

  // Room for at least `least` values, the ones held moved into it.
  void Grow(uint32_t least);
  // The values destroyed and the room given back.
  void Release() noexcept;
  static Entry* TakeRoom(uint32_t room);
  static void GiveRoom(Entry* items, uint32_t room) noexcept;

  // One bit for each name held, chosen by its hash: a name whose bit is clear is not held, without a look at the list.
  static uint64_t BitOf(const MessageKey& key) { return uint64_t{1} << (key.Hash() & 63); }
  bool MayHold(const MessageKey& key) const { return (held_ & BitOf(key)) != 0; }

  Entry* items_ = nullptr;
  uint32_t count_ = 0;
  uint32_t room_ = 0;
  uint64_t held_ = 0;
};
