#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "base/type_info.h"

// A text that many records copy and few write. One taken from the pool (`Pooled`) lives as long as the program, and
// copying it copies a pointer; any other text is the record's own and is copied as a std::string is. Reflection reads
// and writes either as the plain text it holds, so JSON, digests and the rooms' format see no difference.
class SharedText {
 public:
  SharedText() noexcept : bits_(EmptyBits()) {}
  SharedText(std::string_view text) : bits_(Own(text)) {}  // NOLINT: a text in place of a std::string
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT
  SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT
  SharedText(const SharedText& other) : bits_(other.IsOwn() ? Own(other.str()) : other.bits_) {}
  SharedText(SharedText&& other) noexcept : bits_(std::exchange(other.bits_, EmptyBits())) {}
  ~SharedText() { Release(); }

  SharedText& operator=(const SharedText& other) {
    if (other.IsOwn()) return *this = other.view();
    Release();
    bits_ = other.bits_;
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    if (this != &other) {
      Release();
      bits_ = std::exchange(other.bits_, EmptyBits());
    }
    return *this;
  }
  SharedText& operator=(std::string_view text);
  SharedText& operator=(const std::string& text) { return *this = std::string_view(text); }
  SharedText& operator=(const char* text) { return *this = std::string_view(text); }

  // The pool's text equal to `text`, added the first time it is asked for. Only bounded sets of texts belong there,
  // such as the master rows' (a text from a peer or a file never does): the pool never gives one back.
  static SharedText Pooled(std::string_view text);
  bool IsPooled() const { return !IsOwn(); }

  const std::string& str() const { return *reinterpret_cast<const std::string*>(bits_ & ~kOwnBit); }
  operator const std::string&() const { return str(); }  // NOLINT: read wherever a std::string is
  operator std::string_view() const { return str(); }    // NOLINT
  std::string_view view() const { return str(); }

  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  char operator[](size_t i) const { return str()[i]; }
  auto begin() const { return str().begin(); }
  auto end() const { return str().end(); }
  size_t find(std::string_view part, size_t from = 0) const { return view().find(part, from); }
  size_t find(char c, size_t from = 0) const { return view().find(c, from); }
  size_t rfind(char c, size_t from = std::string::npos) const { return view().rfind(c, from); }
  std::string substr(size_t from, size_t count = std::string::npos) const { return str().substr(from, count); }
  bool starts_with(std::string_view part) const { return view().starts_with(part); }
  bool ends_with(std::string_view part) const { return view().ends_with(part); }
  bool contains(std::string_view part) const { return view().find(part) != std::string_view::npos; }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.bits_ == b.bits_ || ((a.IsOwn() || b.IsOwn()) && a.str() == b.str());
  }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.view() == b; }
  friend std::string operator+(const SharedText& a, std::string_view b) { return std::string(a.view()).append(b); }
  friend std::string operator+(std::string a, const SharedText& b) { return a.append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

 private:
  // The low bit marks a text of the record's own; a pooled one, and the empty text, are held by the pool.
  static constexpr uintptr_t kOwnBit = 1;
  static uintptr_t EmptyBits() { return reinterpret_cast<uintptr_t>(&kEmpty); }
  static uintptr_t Own(std::string_view text);
  bool IsOwn() const { return bits_ & kOwnBit; }
  void Release() {
    if (IsOwn()) delete &str();
  }

  static const std::string kEmpty;
  uintptr_t bits_;
};

// A text field of either type is of the kind Text; these read and write it whichever it is.
template <>
struct reflection::Described<SharedText> {
  static const TypeInfo info;
};

namespace reflection {

inline bool IsSharedText(const TypeInfo& type) { return &type == &Described<SharedText>::info; }
inline const std::string& TextAt(const TypeInfo& type, const void* storage) {
  return IsSharedText(type) ? At<SharedText>(storage).str() : At<std::string>(storage);
}
inline void SetText(const TypeInfo& type, void* storage, std::string_view text) {
  if (IsSharedText(type)) {
    At<SharedText>(storage) = text;
  } else {
    At<std::string>(storage) = text;
  }
}
inline void SetText(const TypeInfo& type, void* storage, std::string&& text) {
  if (IsSharedText(type)) {
    At<SharedText>(storage) = std::string_view(text);
  } else {
    At<std::string>(storage) = std::move(text);
  }
}

}  // namespace reflection
