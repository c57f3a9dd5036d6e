#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "base/value.h"

// A dictionary that many records copy and few write. One taken from the pool (`Pooled`) lives as long as the program,
// and copying it copies a pointer; a record's own dictionary, made as soon as it is written, is copied as a Dict is.
// Reflection walks and fills either as the map it holds, so JSON, digests and the rooms' format see no difference.
class SharedDict {
 public:
  SharedDict() noexcept : bits_(EmptyBits()) {}
  SharedDict(Dict dict) : bits_(Own(std::move(dict))) {}  // NOLINT: a dictionary in place of a Dict
  SharedDict(std::initializer_list<Dict::Entry> entries) : SharedDict(Dict(entries)) {}
  SharedDict(const SharedDict& other) : bits_(other.IsOwn() ? Own(other.dict()) : other.bits_) {}
  SharedDict(SharedDict&& other) noexcept : bits_(std::exchange(other.bits_, EmptyBits())) {}
  ~SharedDict() { Release(); }

  SharedDict& operator=(const SharedDict& other) {
    if (this == &other) return *this;
    const uintptr_t made = other.IsOwn() ? Own(other.dict()) : other.bits_;
    Release();
    bits_ = made;
    return *this;
  }
  SharedDict& operator=(SharedDict&& other) noexcept {
    if (this != &other) {
      Release();
      bits_ = std::exchange(other.bits_, EmptyBits());
    }
    return *this;
  }
  SharedDict& operator=(Dict dict) {
    const uintptr_t made = Own(std::move(dict));
    Release();
    bits_ = made;
    return *this;
  }

  // The pool's dictionary equal to `dict` entry for entry (keys, order, kinds and values), added the first time it is
  // asked for. Only bounded sets belong there, such as the master rows' (one from a peer or a file never does): the
  // pool never gives one back. A dictionary holding anything but plain values, lists and maps is not pooled: the copy
  // given back is its own.
  static SharedDict Pooled(const Dict& dict);
  bool IsPooled() const { return !IsOwn(); }

  const Dict& dict() const { return *reinterpret_cast<const Dict*>(bits_ & ~kOwnBit); }
  operator const Dict&() const { return dict(); }  // NOLINT: read wherever a Dict is
  // The dictionary to write: a pooled one is first copied into the record's own.
  Dict& Edit();

  int Count() const { return dict().Count(); }
  bool Empty() const { return dict().Empty(); }
  bool Contains(std::string_view key) const { return dict().Contains(key); }
  const Value& operator[](std::string_view key) const { return dict()[key]; }
  Value GetOr(std::string_view key, Value fallback = Value()) const { return dict().GetOr(key, std::move(fallback)); }
  const Value* Find(std::string_view key) const { return dict().Find(key); }
  auto begin() const { return dict().begin(); }
  auto end() const { return dict().end(); }
  const auto& Items() const { return dict().Items(); }
  void Set(std::string_view key, Value value) { Edit().Set(key, std::move(value)); }

  friend bool operator==(const SharedDict& a, const SharedDict& b) {
    return a.bits_ == b.bits_ || a.dict() == b.dict();
  }

 private:
  // The low bit marks a dictionary of the record's own; a pooled one, and the empty one, are held by the pool.
  static constexpr uintptr_t kOwnBit = 1;
  static uintptr_t EmptyBits() { return reinterpret_cast<uintptr_t>(&kEmpty); }
  static uintptr_t Own(Dict&& dict);
  static uintptr_t Own(const Dict& dict) { return Own(Dict(dict)); }
  bool IsOwn() const { return bits_ & kOwnBit; }
  void Release() {
    if (IsOwn()) delete &dict();
  }

  static const Dict kEmpty;
  uintptr_t bits_;
};

// A field of this type is of the kind Map, of texts to values, walked and filled as a Dict is.
template <>
struct reflection::Described<SharedDict> {
  static const TypeInfo info;
};
