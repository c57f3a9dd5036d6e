/*
 * Stores texts either as a record's own string, marked by the low bit, or as a pointer into a pool
 * shared by all threads under a lock. The empty text is neither allocated nor pooled: it points to
 * kEmpty.
 */
#include "base/shared_text.h"

#include <mutex>
#include <ostream>
#include <unordered_set>

namespace {

// Being transparent, together with std::equal_to<>, it lets find take a string_view without
// building a std::string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The pool's texts never move: a set keeps each in a node of its own.
struct Pool {
  std::mutex lock;
  std::unordered_set<std::string, TextHash, std::equal_to<>> texts;
};

Pool& ThePool() {
  static Pool* pool = new Pool();  // never destroyed: records freed at exit may still read it
  return *pool;
}

}  // namespace

const std::string SharedText::kEmpty;

uintptr_t SharedText::Own(std::string_view text) {
  if (text.empty()) return EmptyBits();
  return reinterpret_cast<uintptr_t>(new std::string(text)) | kOwnBit;
}

SharedText& SharedText::operator=(std::string_view text) {
  // Reuses the string already owned; assign also copes with a text that views part of that same
  // string.
  if (IsOwn() && !text.empty()) {
    const_cast<std::string&>(str()).assign(text.data(), text.size());
    return *this;
  }
  const uintptr_t made = Own(text);
  Release();
  bits_ = made;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.view(); }

SharedText SharedText::Pooled(std::string_view text) {
  SharedText pooled;
  if (text.empty()) return pooled;
  Pool& pool = ThePool();
  const std::lock_guard hold(pool.lock);
  auto place = pool.texts.find(text);
  if (place == pool.texts.end()) place = pool.texts.emplace(text).first;
  pooled.bits_ = reinterpret_cast<uintptr_t>(&*place);
  return pooled;
}

const TypeInfo reflection::Described<SharedText>::info = {
    TypeKind::Text, false, sizeof(SharedText), "SharedText", nullptr, nullptr, [](void* to, const void* from) {
      At<SharedText>(to) = At<SharedText>(from);
    }};
