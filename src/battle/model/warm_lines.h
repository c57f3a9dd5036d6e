#pragma once

#include <cstddef>

// A battle's records come cold when its next move comes after many other battles' moves, as on a room's thread. The
// lines a move is about to read can be asked for all at once ahead of it, so that the memory answers them side by side
// instead of one after another along the move's chains of records. Asking changes nothing that the battle reads.
namespace WarmLines {

inline constexpr size_t kLine = 64;

inline void Ask(const void* at, size_t bytes) {
  if (!at || bytes == 0) return;
  const char* begin = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(begin + offset);
  __builtin_prefetch(begin + bytes - 1);  // the last line, when the record does not begin on a line
}

template <class T>
void AskFor(const T* record) {
  Ask(record, sizeof(T));
}

// A vector's items, where they lie.
template <class Vector>
void AskForItems(const Vector& items) {
  if (!items.empty()) Ask(items.data(), items.size() * sizeof(items[0]));
}

}  // namespace WarmLines
