/*
 * Fills the open-addressed hash slots, where -1 marks a free one, and words key errors.
 */
#include "base/map.h"

#include <bit>

// 17 entries give 51, rounded up to 64: masking needs a power of two.
void HashIndex::Reset(size_t entries) { slots_.assign(entries ? std::bit_ceil(entries * 3) : 0, -1); }

void HashIndex::Add(size_t hash, int entry) {
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  while (slots_[slot] >= 0) slot = (slot + 1) & mask;
  slots_[slot] = entry;
}

size_t HashIndex::Hash(std::string_view key) { return std::hash<std::string_view>()(key); }

void ThrowKey(const char* problem, std::string_view key) {
  throw KeyError(std::string(problem) + " \"" + std::string(key) + "\"");
}
