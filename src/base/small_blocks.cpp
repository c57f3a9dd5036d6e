#include "base/small_blocks.h"

#include <algorithm>
#include <new>

namespace SmallBlocks {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kSizes = kLargest / kGrain;
constexpr size_t kKeptBytes = 32 * 1024;  // of each size, on each thread

struct Block {
  Block* next;
};

struct Shelf {
  Block* top = nullptr;
  int count = 0;
};

// Plain data, so that reaching it takes no check of whether it has been made on this thread.
thread_local Shelf shelves[kSizes];
thread_local bool opened = false;
thread_local bool closed = false;  // never destroyed: read after the thread's end has begun

// Gives the kept blocks back when the thread ends; made by the first block kept.
struct Closer {
  ~Closer() {
    closed = true;
    for (Shelf& shelf : shelves) {
      while (Block* block = shelf.top) {
        shelf.top = block->next;
        ::operator delete(block);
      }
      shelf.count = 0;
    }
  }
};

constexpr size_t ShelfOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
constexpr int MostKept(size_t shelf) {
  return static_cast<int>(std::max<size_t>(8, kKeptBytes / ((shelf + 1) * kGrain)));
}

}  // namespace

void* Take(size_t size) {
  if (!kKeeps || size > kLargest || closed) return ::operator new(size);
  const size_t index = ShelfOf(size);
  Shelf& shelf = shelves[index];
  if (Block* block = shelf.top) {
    shelf.top = block->next;
    --shelf.count;
    return block;
  }
  return ::operator new((index + 1) * kGrain);
}

void Give(void* memory, size_t size) noexcept {
  if (!memory) return;
  const size_t index = ShelfOf(size);
  if (!kKeeps || size > kLargest || closed || shelves[index].count >= MostKept(index)) {
    ::operator delete(memory);
    return;
  }
  if (!opened) {
    opened = true;
    thread_local Closer closer;
    static_cast<void>(closer);
  }
  Shelf& shelf = shelves[index];
  auto* block = static_cast<Block*>(memory);
  block->next = shelf.top;
  shelf.top = block;
  ++shelf.count;
}

}  // namespace SmallBlocks
