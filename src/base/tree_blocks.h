#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Memory for the small records of a tree that is made and dropped together, such as a battle step's messages and the
// room for their values. A thread cuts them one after another out of a larger piece of its own, which counts the
// blocks still out and is given back whole once the last of them is; a piece whose blocks have all come back while
// the thread still cuts from it is cut again from its start. So a step's tree lies side by side, is given back by a
// count rather than block by block, and the next step's tree lies where the last one did, still in the processor's
// cache. A block may be given back on another thread than the one that took it.
namespace TreeBlocks {

constexpr size_t kLargest = 1024;  // larger sizes go to the general allocator at once

// Under the address sanitizer every block goes to its allocator at once, which then catches a record used after it
// was freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCuts = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCuts = false;
#else
constexpr bool kCuts = true;
#endif
#else
constexpr bool kCuts = true;
#endif

namespace detail {

constexpr size_t kPiece = 64 * 1024;  // aligned to its size, so that a block finds its piece by its address
constexpr size_t kGrain = 16;
constexpr int kSpares = 2;  // empty pieces a thread keeps for the next ones it cuts
// Added to a piece's count while its thread cuts from it, so that blocks given back on other threads meanwhile never
// bring it to nothing.
constexpr int64_t kCutting = int64_t{1} << 40;

struct alignas(64) Piece {
  // While its thread cuts from it: kCutting less the blocks of it given back on other threads. After: its blocks
  // still out. The one who brings it to nothing gives the piece back.
  std::atomic<int64_t> out{kCutting};
};
constexpr size_t kHead = sizeof(Piece);

// Plain data, so that reaching it takes no check of whether it has been made on this thread.
struct Cutter {
  Piece* piece;  // the piece this thread cuts from, if any
  char* next;
  char* end;
  int64_t taken;  // blocks cut from it since it was last cut from its start
  int64_t back;   // of those, the ones given back on this thread
  Piece* spares[kSpares];
  int spareCount;
};
extern constinit thread_local Cutter cutter;  // constant-initialised: reached without a call

void* TakeSlowly(size_t size);                           // a size too large, or a piece without the room
void GiveElsewhere(void* memory, size_t size) noexcept;  // a size too large, or a block of another piece

inline Piece* PieceOf(void* memory) {
  return reinterpret_cast<Piece*>(reinterpret_cast<uintptr_t>(memory) & ~uintptr_t{kPiece - 1});
}

}  // namespace detail

[[gnu::always_inline]] inline void* Take(size_t size) {
  using namespace detail;
  const size_t rounded = (size + kGrain - 1) & ~(kGrain - 1);
  if (!kCuts || size - 1 >= kLargest || rounded > static_cast<size_t>(cutter.end - cutter.next)) [[unlikely]] {
    return TakeSlowly(size);
  }
  void* block = cutter.next;
  cutter.next += rounded;
  ++cutter.taken;
  return block;
}

[[gnu::always_inline]] inline void Give(void* memory, size_t size) noexcept {  // the size it was taken with
  using namespace detail;
  if (kCuts && memory && size <= kLargest && PieceOf(memory) == cutter.piece) [[likely]] {
    // Every block of it back (none can have come back on another thread, or more would be back than were taken):
    // the next one is cut from its start again.
    if (++cutter.back == cutter.taken) {
      cutter.next = reinterpret_cast<char*>(cutter.piece) + kHead;
      cutter.taken = cutter.back = 0;
    }
    return;
  }
  GiveElsewhere(memory, size);
}

}  // namespace TreeBlocks
