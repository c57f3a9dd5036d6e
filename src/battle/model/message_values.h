#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/small_blocks.h"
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
// before their text, and a message's few values are searched in a line.
class MessageValues {
 public:
  struct Entry {  // [no-reflect]
    MessageKey key;
    Value value;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  bool Contains(const MessageKey& key) const { return IndexOf(key) >= 0; }
  const Value* Find(const MessageKey& key) const {
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &entries_[index].value;
  }
  const Value& operator[](const MessageKey& key) const;  // throws KeyError when absent

  void Set(const MessageKey& key, Value&& value) {  // inserts, or replaces in place
    // Nearly every value set is a message's first under its name: those pass the search by.
    if (MayHold(key)) {
      const int index = IndexOf(key);
      if (index >= 0) {
        entries_[index].value = std::move(value);
        return;
      }
    }
    if (entries_.empty()) entries_.reserve(kUsualValues);
    entries_.emplace_back(key.Lasting(), std::move(value));  // made in place: a Value moved once
    held_ |= BitOf(key);
  }
  void Set(const MessageKey& key, const Value& value) { Set(key, Value(value)); }
  void Clear() {
    entries_.clear();
    held_ = 0;
  }
  void Reserve(int count) { entries_.reserve(count); }

  // `for (const auto& [key, value] : message->Params)`, key being a MessageKey.
  const auto& Items() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  // As a map of texts, and back: the form that reflection, logs and tests see.
  Value ToValue() const;
  static MessageValues FromValue(const Value& value);
  Dict ToDict() const;

  int IndexOf(const MessageKey& key) const {
    if (!MayHold(key)) return -1;
    for (int index = 0; index < Count(); ++index) {
      if (entries_[index].key == key) return index;
    }
    return -1;
  }

 private:
  // Most messages carry a few values: room for them at once spares growing the list one by one, and that room is
  // one of the small blocks that its thread freed last.
  static constexpr size_t kUsualValues = 8;
  template <class T>
  struct Room {
    using value_type = T;
    Room() = default;
    template <class U>
    Room(const Room<U>&) {}
    T* allocate(size_t count) {
      if (count * sizeof(T) <= SmallBlocks::kLargest) return static_cast<T*>(SmallBlocks::Take(count * sizeof(T)));
      return std::allocator<T>().allocate(count);
    }
    void deallocate(T* items, size_t count) noexcept {
      if (count * sizeof(T) <= SmallBlocks::kLargest) return SmallBlocks::Give(items, count * sizeof(T));
      std::allocator<T>().deallocate(items, count);
    }
    friend bool operator==(const Room&, const Room&) { return true; }
  };

  // One bit for each name held, chosen by its hash: a name whose bit is clear is not held, without a look at the list.
  static uint64_t BitOf(const MessageKey& key) { return uint64_t{1} << (key.Hash() & 63); }
  bool MayHold(const MessageKey& key) const { return (held_ & BitOf(key)) != 0; }

  std::vector<Entry, Room<Entry>> entries_;
  uint64_t held_ = 0;
};
