#pragma once

#include <cstddef>

// Memory for small things that are made and freed by the hundred, such as a battle step's messages. Each
// thread keeps the blocks it freed, by size, and hands the last freed out first: a block freed a moment ago is still
// in the processor's cache, where the general allocator hands its blocks out in the order of its pages. A thread keeps
// some tens of kilobytes of each size at most; every other block goes back to the general allocator, and so do the
// kept ones when the thread ends. A block may be given back on another thread than the one that took it.
namespace SmallBlocks {

constexpr size_t kLargest = 512;  // larger sizes go to the general allocator at once

// Under the address sanitizer every block goes back to its allocator at once, which then catches a record used after
// it was freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeeps = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif
#else
constexpr bool kKeeps = true;
#endif

void* Take(size_t size);
void Give(void* memory, size_t size) noexcept;  // the size it was taken with

}  // namespace SmallBlocks
