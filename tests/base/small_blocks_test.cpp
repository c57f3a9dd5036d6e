#include <gtest/gtest.h>

#include <thread>

#include "base/base.h"
#include "base/small_blocks.h"

namespace {

// Blocks come back last freed first, sizes of one grain share their blocks, and a thread keeps only its own.
TEST(SmallBlocksTest, HandsOutWhatItsThreadFreedLastFirst) {
  if (!SmallBlocks::kKeeps) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  void* first = SmallBlocks::Take(40);
  void* second = SmallBlocks::Take(48);
  SmallBlocks::Give(first, 40);
  SmallBlocks::Give(second, 48);
  EXPECT_EQ(SmallBlocks::Take(33), second);
  void* other = nullptr;
  std::thread([&] { other = SmallBlocks::Take(40); }).join();
  EXPECT_NE(other, first);
  SmallBlocks::Give(other, 40);  // given back on another thread than the one that took it
  EXPECT_EQ(SmallBlocks::Take(48), other);
  void* wider = SmallBlocks::Take(64);
  EXPECT_NE(wider, first);
  EXPECT_EQ(SmallBlocks::Take(40), first);
  SmallBlocks::Give(wider, 64);
  for (void* block : {first, second, other}) SmallBlocks::Give(block, 48);
}

// A thread keeps at most some tens of kilobytes of one size: the blocks past that go back to the allocator.
TEST(SmallBlocksTest, KeepsAFewOfEachSize) {
  if (!SmallBlocks::kKeeps) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  constexpr int kKept = 64;  // of the largest size, 32 kilobytes
  constexpr int kMore = 100;
  List<void*> taken;
  for (int i = 0; i < kMore; ++i) taken.Add(SmallBlocks::Take(SmallBlocks::kLargest));
  for (void* block : taken.Items()) SmallBlocks::Give(block, SmallBlocks::kLargest);
  List<void*> again;
  for (int i = 0; i < kMore; ++i) again.Add(SmallBlocks::Take(SmallBlocks::kLargest));
  // The first ones given back are the ones kept, the last of them on top.
  int kept = 0;
  while (kept < kKept && again[kept] == taken[kKept - 1 - kept]) ++kept;
  EXPECT_EQ(kept, kKept);
  for (void* block : again.Items()) SmallBlocks::Give(block, SmallBlocks::kLargest);
}

// A record that takes its blocks so has its block free again once its last reference goes.
TEST(SmallBlocksTest, RecordsLiveInThem) {
  if (!SmallBlocks::kKeeps) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  struct Tally : Object {
    static void* operator new(size_t size) { return SmallBlocks::Take(size); }
    static void operator delete(void* memory, size_t size) noexcept { SmallBlocks::Give(memory, size); }
    int64_t count = 0;
  };
  const Object* freed = nullptr;
  {
    const auto tally = New<Tally>();
    freed = tally.Get();
  }
  EXPECT_EQ(static_cast<const Object*>(New<Tally>().Get()), freed);
}

}  // namespace
