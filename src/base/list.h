/*
 * Wraps a standard container so that a bad index or range ends in ThrowIndex by way of the private
 * Checked and CheckRange. Range-for goes through IndexWalk, which asks for ItemAt and Count at
 * each step instead of holding iterators. The searches rest on two loops: Contains and Remove use
 * IndexOf, which compares in place, while Find, Any and All use FindIndex, which hands copies to
 * the predicate.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "base/errors.h"

struct EndOfWalk {};

// Walks a container by index and yields copies, re-reading the count at each step, so that adding or removing
// elements meanwhile cannot dangle.
template <class Container>
struct IndexWalk {
  const Container* container;
  int index = 0;

  auto operator*() const { return container->ItemAt(index); }
  void operator++() { ++index; }
  // The end is tested against the present count, so elements added during a walk are visited too.
  // Removing the element at index 1 while standing on it moves the next one into 1, and the walk
  // goes on at 2.
  bool operator!=(EndOfWalk) const { return index < container->Count(); }
};

// A growable list with checked indexes. It is a value: use Ref<List<T>> where two holders share one.
// Predicates and keys may be lambdas or member pointers: `cards.Sum(&CardInfo::Level)`.
template <class T>
class List {
  // std::vector<bool> has no real element references.
  using Storage = std::conditional_t<std::is_same_v<T, bool>, std::deque<bool>, std::vector<T>>;
  // A member pointer yields a const reference to the field; stripping that gives a plain type that
  // Sum can add up in and Select can store.
  template <class F>
  using Projected = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;

 public:
  using value_type = T;

  List() = default;
  List(std::initializer_list<T> items) : items_(items) {}
  static List Filled(int count, const T& item = T()) {
    // Checked before the assign, where a negative count would turn into a huge unsigned size.
    if (count < 0) ThrowIndex(count, 0);
    List result;
    result.items_.assign(count, item);
    return result;
  }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // One comparison covers both ends: -1 turns into the largest unsigned value, which is never
  // below the size.
  bool HasIndex(int64_t index) const { return static_cast<uint64_t>(index) < items_.size(); }

  T& operator[](int64_t index) { return items_[Checked(index)]; }
  const T& operator[](int64_t index) const { return items_[Checked(index)]; }
  T ItemAt(int index) const { return (*this)[index]; }
  T GetOr(int64_t index, T fallback = T()) const { return HasIndex(index) ? items_[index] : fallback; }
  T& First() { return (*this)[0]; }
  const T& First() const { return (*this)[0]; }
  // On an empty list this asks for index -1, which Checked rejects.
  T& Last() { return (*this)[Count() - 1]; }
  const T& Last() const { return (*this)[Count() - 1]; }

  IndexWalk<List> begin() const { return {this}; }
  EndOfWalk end() const { return {}; }
  // The raw elements, for standard algorithms and for hot loops that leave the list's length alone.
  Storage& Items() { return items_; }
  const Storage& Items() const { return items_; }

  void Add(T item) { items_.push_back(std::move(item)); }
  void AddRange(const List& other) {
    // The count is taken before the loop, so a list added to itself doubles and stops. Add takes
    // its item by value, so the copy exists before the storage can move.
    for (int i = 0, count = other.Count(); i < count; ++i) Add(other[i]);
  }
  void Insert(int index, T item) {
    // An index equal to the count is allowed and means appending.
    if (index != Count()) Checked(index);
    items_.insert(items_.begin() + index, std::move(item));
  }
  // `other` is a copy, because a vector cannot insert a range of its own elements; a list can thus
  // be inserted into itself.
  void InsertRange(int index, List other) {
    if (index != Count()) Checked(index);
    items_.insert(items_.begin() + index, other.items_.begin(), other.items_.end());
  }
  T RemoveAt(int index) {  // returns what it removed
    T item = std::move((*this)[index]);
    items_.erase(items_.begin() + index);
    return item;
  }
  bool Remove(const T& item) {  // the first equal one
    const int index = IndexOf(item);
    if (index >= 0) RemoveAt(index);
    return index >= 0;
  }
  void RemoveRange(int index, int count) {
    CheckRange(index, count);
    items_.erase(items_.begin() + index, items_.begin() + index + count);
  }
  // Returns how many went. Each item is asked about once, in order, as Where asks; mostly none goes, and the list is
  // then left as it is, without making a new one.
  template <class F>
  int RemoveAll(F matches) {
    // This first pass only looks for the first match. With {1, 2, 3, 4} and a predicate for even
    // numbers it stops at index 1; `kept` then starts as {1}, gains 3, and the result is 4 - 2 =
    // 2.
    int first = 0;
    for (; first < Count(); ++first) {
      const T item = ItemAt(first);
      if (std::invoke(matches, item)) break;
    }
    if (first == Count()) return 0;
    const int before = Count();
    List kept;
    kept.items_.assign(items_.begin(), items_.begin() + first);
    for (int index = first + 1; index < Count(); ++index) {
      T item = ItemAt(index);
      if (!std::invoke(matches, item)) kept.Add(std::move(item));
    }
    *this = std::move(kept);
    return before - Count();
  }
  // The swap gives the memory back as well. The old elements die after the list is already empty,
  // so a destructor that looks at the list finds nothing in it.
  void Clear() { Storage().swap(items_); }
  void Reserve(int count) {
    if constexpr (!std::is_same_v<T, bool>) items_.reserve(count);
  }
  void Reverse() { std::reverse(items_.begin(), items_.end()); }

  // Every sort is stable.
  template <class F = std::less<>>
  void Sort(F less = {}) {
    std::stable_sort(items_.begin(), items_.end(), less);
  }
  template <class F>
  void SortBy(F key) {
    Sort([&](const T& a, const T& b) { return std::invoke(key, a) < std::invoke(key, b); });
  }
  template <class F>
  void SortByDescending(F key) {
    // The arguments are swapped rather than the result negated: equal keys still compare as not
    // less, which keeps their order and the strict ordering that stable_sort requires.
    Sort([&](const T& a, const T& b) { return std::invoke(key, b) < std::invoke(key, a); });
  }

  int IndexOf(const T& item) const {  // -1 when absent
    for (int i = 0; i < Count(); ++i) {
      if (items_[i] == item) return i;
    }
    return -1;
  }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  template <class F>
  int FindIndex(F matches) const {  // -1 when absent
    for (int i = 0; i < Count(); ++i) {
      if (std::invoke(matches, ItemAt(i))) return i;
    }
    return -1;
  }
  template <class F>
  T Find(F matches) const {  // T() when absent: an empty Ref for records
    // An absent item gives index -1, which GetOr answers with its fallback.
    return GetOr(FindIndex(matches));
  }
  template <class F>
  T FindLast(F matches) const {
    for (int i = Count() - 1; i >= 0; --i) {
      if (std::invoke(matches, ItemAt(i))) return ItemAt(i);
    }
    return T();
  }
  template <class F>
  bool Any(F matches) const {
    return FindIndex(matches) >= 0;
  }
  template <class F>
  bool All(F matches) const {
    // Stops at the first item that fails; an empty list gives true.
    return !Any([&](const T& item) { return !std::invoke(matches, item); });
  }
  template <class F>
  int Count(F matches) const {
    int count = 0;
    for (const T& item : *this) count += std::invoke(matches, item) ? 1 : 0;
    return count;
  }
  template <class F = std::identity>
  Projected<F> Sum(F amount = {}) const {
    // The total has the type of the projected value, so int fields add up in int. An empty list
    // gives the zero value.
    Projected<F> sum{};
    for (const T& item : *this) sum += std::invoke(amount, item);
    return sum;
  }
  template <class F>
  List Where(F matches) const {
    List result;
    for (const T& item : *this) {
      if (std::invoke(matches, item)) result.Add(item);
    }
    return result;
  }
  template <class F>
  List<Projected<F>> Select(F project) const {
    List<Projected<F>> result;
    result.Reserve(Count());
    for (const T& item : *this) result.Add(std::invoke(project, item));
    return result;
  }
  List Distinct() const {
    List result;
    // Keeps the first of equal items in their order: {3, 1, 3, 2, 1} becomes {3, 1, 2}. Needs only
    // ==, at the price of a search through the result for each item.
    for (const T& item : items_) {
      if (!result.Contains(item)) result.Add(item);
    }
    return result;
  }
  List GetRange(int index, int count) const {
    CheckRange(index, count);
    List result;
    result.items_.assign(items_.begin() + index, items_.begin() + index + count);
    return result;
  }
  // The clamp makes too large a count mean the whole list and a negative one mean none, so
  // CheckRange always passes.
  List Take(int count) const { return GetRange(0, std::clamp(count, 0, Count())); }

  bool operator==(const List& other) const { return items_ == other.items_; }

 private:
  size_t Checked(int64_t index) const {
    if (!HasIndex(index)) ThrowIndex(index, Count());
    return static_cast<size_t>(index);
  }
  void CheckRange(int index, int count) const {
    if (index < 0 || count < 0) ThrowIndex(std::min(index, count), Count());
    // Subtracting cannot overflow here, as index + count could, since both are known not to be
    // negative. With 5 items, index 3 and count 4, 4 > 2 fails and the index reported is 3 + 4 - 1
    // = 6. An empty range at the very end passes.
    if (count > Count() - index) ThrowIndex(int64_t{index} + count - 1, Count());
  }

  Storage items_;
};
