#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/list.h"

// Finds the entries of a large Map by hash. It never decides an order.
class HashIndex {
 public:
  bool Active() const { return !slots_.empty(); }
  bool HasRoomFor(size_t entries) const { return entries * 2 <= slots_.size(); }
  void Reset(size_t entries);  // empties it, with room for that many; 0 turns it off
  void Add(size_t hash, int entry);

  template <class F>
  int Find(size_t hash, F isMatch) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask; slots_[slot] >= 0; slot = (slot + 1) & mask) {
      if (isMatch(slots_[slot])) return slots_[slot];
    }
    return -1;
  }

  static size_t Hash(std::string_view key);
  static size_t Hash(int64_t key) { return (static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15u) >> 32; }

 private:
  std::vector<int> slots_;
};

[[noreturn]] void ThrowKey(const char* problem, std::string_view key);

// A map that keeps insertion order. `map[key]` throws on a missing key, also left of `=`: insert with Set.
// Walk it with `for (const auto& [key, value] : map)`. Any key type with == will do.
template <class K, class V>
class Map {
  static constexpr bool kTextKey = std::is_same_v<K, std::string>;
  static constexpr bool kHashed = kTextKey || std::is_integral_v<K> || std::is_enum_v<K>;
  static constexpr int kLargestUnindexed = 16;

 public:
  using Entry = std::pair<K, V>;
  using Key = std::conditional_t<kTextKey, std::string_view, const K&>;

  Map() = default;
  Map(std::initializer_list<Entry> entries) {
    Reserve(static_cast<int>(entries.size()));
    for (const Entry& entry : entries) Set(entry.first, entry.second);
  }

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  bool Contains(Key key) const { return IndexOf(key) >= 0; }

  V& operator[](Key key) { return entries_[Required(key)].second; }
  const V& operator[](Key key) const { return entries_[Required(key)].second; }
  V GetOr(Key key, V fallback = V()) const {
    const V* value = Find(key);
    return value ? *value : fallback;
  }
  // Null when absent. The pointer is good until the map next changes.
  V* Find(Key key) { return const_cast<V*>(std::as_const(*this).Find(key)); }
  const V* Find(Key key) const {
    const int index = IndexOf(key);
    return index < 0 ? nullptr : &entries_[index].second;
  }

  void Set(Key key, V value) {  // inserts, or replaces in place
    if (V* existing = Find(key)) {
      *existing = std::move(value);
    } else {
      Append(key, std::move(value));
    }
  }
  void Add(Key key, V value) {  // throws KeyError when the key is already there
    if (Contains(key)) ThrowKey("duplicate key", Describe(key));
    Append(key, std::move(value));
  }
  V& GetOrAdd(Key key) {  // `counts.GetOrAdd(id) += 1`
    V* existing = Find(key);
    return existing ? *existing : Append(key, V());
  }
  bool Remove(Key key) {
    const int index = IndexOf(key);
    if (index < 0) return false;
    const Entry removed = std::move(entries_[index]);  // dies only once the map is whole again
    entries_.erase(entries_.begin() + index);
    Reindex();
    return true;
  }
  void Clear() {
    index_.Reset(0);
    std::vector<Entry>().swap(entries_);
  }
  void Reserve(int count) { entries_.reserve(count); }
  void SortByKey() {
    std::stable_sort(entries_.begin(), entries_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Reindex();
  }

  List<K> Keys() const {
    List<K> keys;
    for (const Entry& entry : entries_) keys.Add(entry.first);
    return keys;
  }
  List<V> Values() const {
    List<V> values;
    for (const Entry& entry : entries_) values.Add(entry.second);
    return values;
  }

  Entry ItemAt(int index) const {
    if (index < 0 || index >= Count()) ThrowIndex(index, Count());
    return entries_[index];
  }
  IndexWalk<Map> begin() const { return {this}; }
  EndOfWalk end() const { return {}; }
  // The raw entries, for hot loops that leave the map alone.
  const std::vector<Entry>& Items() const { return entries_; }

  int IndexOf(Key key) const {
    const auto isMatch = [&](int index) {
      if constexpr (kTextKey) {
        // Most keys of a small map differ in their length or their first letter: told apart without a call.
        const std::string& held = entries_[index].first;
        return held.size() == key.size() && (key.empty() || (held[0] == key[0] && held == key));
      } else {
        return entries_[index].first == key;
      }
    };
    if (index_.Active()) return index_.Find(Hash(key), isMatch);
    for (int index = 0; index < Count(); ++index) {
      if (isMatch(index)) return index;
    }
    return -1;
  }

  bool operator==(const Map& other) const { return entries_ == other.entries_; }

 private:
  static size_t Hash(Key key) {
    if constexpr (kTextKey) return HashIndex::Hash(key);
    if constexpr (kHashed && !kTextKey) return HashIndex::Hash(static_cast<int64_t>(key));
    return 0;
  }
  static std::string Describe(Key key) {
    if constexpr (kTextKey) return std::string(key);
    if constexpr (kHashed && !kTextKey) return std::to_string(static_cast<int64_t>(key));
    return "?";
  }
  int Required(Key key) const {
    const int index = IndexOf(key);
    if (index < 0) ThrowKey("missing key", Describe(key));
    return index;
  }
  V& Append(Key key, V&& value) {
    // The key is made where it lies: a text made apart and then moved in would be copied twice.
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::move(value)));
    if (index_.HasRoomFor(entries_.size())) {
      index_.Add(Hash(entries_.back().first), Count() - 1);
    } else if (Count() > kLargestUnindexed) {
      Reindex();
    }
    return entries_.back().second;
  }
  void Reindex() {
    index_.Reset(kHashed && Count() > kLargestUnindexed ? entries_.size() : 0);
    for (int index = 0; index_.Active() && index < Count(); ++index) index_.Add(Hash(entries_[index].first), index);
  }

  std::vector<Entry> entries_;
  HashIndex index_;
};
