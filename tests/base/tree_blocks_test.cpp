#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "base/base.h"
#include "base/tree_blocks.h"

namespace {

constexpr size_t kPiece = 64 * 1024;

char* AsBytes(void* block) { return static_cast<char*>(block); }

// Takes blocks of the largest size, giving each back at once, until one is not cut right after the one before: the
// thread's piece has then been cut to its end, and that last block came from wherever the next piece is cut.
void CutToTheEnd(void* last, size_t lastSize) {
  for (;;) {
    void* next = TreeBlocks::Take(TreeBlocks::kLargest);
    const bool followed = AsBytes(next) == AsBytes(last) + lastSize;
    TreeBlocks::Give(next, TreeBlocks::kLargest);
    if (!followed) return;
    last = next;
    lastSize = TreeBlocks::kLargest;
  }
}

// A tree's blocks lie side by side, whatever their sizes, and once every one has come back the next tree is cut
// where the last one was.
TEST(TreeBlocksTest, CutsATreeSideBySideAndAgainWhereTheLastOneLay) {
  if (!TreeBlocks::kCuts) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  void* first = TreeBlocks::Take(40);
  void* second = TreeBlocks::Take(33);
  void* third = TreeBlocks::Take(200);
  EXPECT_EQ(AsBytes(second), AsBytes(first) + 48);
  EXPECT_EQ(AsBytes(third), AsBytes(second) + 48);
  TreeBlocks::Give(second, 33);
  TreeBlocks::Give(first, 40);
  void* whileOneIsOut = TreeBlocks::Take(16);
  EXPECT_EQ(AsBytes(whileOneIsOut), AsBytes(third) + 208);  // nothing is cut twice while a block is out
  TreeBlocks::Give(third, 200);
  TreeBlocks::Give(whileOneIsOut, 16);
  void* again = TreeBlocks::Take(64);
  EXPECT_EQ(again, first);
  TreeBlocks::Give(again, 64);
  // Larger sizes are the general allocator's.
  void* large = TreeBlocks::Take(TreeBlocks::kLargest + 1);
  TreeBlocks::Give(large, TreeBlocks::kLargest + 1);
}

// A block given back on another thread counts as back: the piece is cut again from its start once its room runs out
// and nothing of it is out, and not before.
TEST(TreeBlocksTest, CountsBlocksGivenBackOnOtherThreads) {
  if (!TreeBlocks::kCuts) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  void* first = TreeBlocks::Take(64);
  void* second = TreeBlocks::Take(64);
  std::thread([first] { TreeBlocks::Give(first, 64); }).join();
  TreeBlocks::Give(second, 64);
  void* next = TreeBlocks::Take(64);
  EXPECT_EQ(AsBytes(next), AsBytes(second) + 64);  // this thread saw only one of the two come back
  TreeBlocks::Give(next, 64);
  CutToTheEnd(next, 64);
  void* afterTheEnd = TreeBlocks::Take(64);
  EXPECT_EQ(afterTheEnd, first);
  TreeBlocks::Give(afterTheEnd, 64);
}

// A piece that its thread no longer cuts from lives as long as one of its blocks is out, and is then cut again.
TEST(TreeBlocksTest, KeepsAPieceWhileOneOfItsBlocksIsOut) {
  if (!TreeBlocks::kCuts) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  void* held = TreeBlocks::Take(64);
  std::memset(held, 0x5a, 64);
  CutToTheEnd(held, 64);
  void* inTheNextPiece = TreeBlocks::Take(64);  // the first piece still has `held` out, so this is another's
  EXPECT_NE(reinterpret_cast<uintptr_t>(inTheNextPiece) / kPiece, reinterpret_cast<uintptr_t>(held) / kPiece);
  List<void*> keptOut;  // a few, so that new pieces are opened: one given back too early would be among them
  for (int i = 0; i < 200; ++i) {
    void* block = TreeBlocks::Take(TreeBlocks::kLargest);
    std::memset(block, 0, TreeBlocks::kLargest);
    if (i % 50 == 0)
      keptOut.Add(block);
    else
      TreeBlocks::Give(block, TreeBlocks::kLargest);
  }
  EXPECT_EQ(AsBytes(held)[0], 0x5a);
  EXPECT_EQ(AsBytes(held)[63], 0x5a);
  TreeBlocks::Give(held, 64);
  TreeBlocks::Give(inTheNextPiece, 64);
  for (void* block : keptOut.Items()) TreeBlocks::Give(block, TreeBlocks::kLargest);
}

// Blocks that outlive the thread that took them stay whole until they are given back.
TEST(TreeBlocksTest, BlocksOutliveTheirThread) {
  if (!TreeBlocks::kCuts) GTEST_SKIP() << "the sanitizer's allocator takes every block";
  List<void*> blocks;
  std::thread([&] {
    for (int i = 0; i < 100; ++i) {
      void* block = TreeBlocks::Take(TreeBlocks::kLargest);
      std::memset(block, i, TreeBlocks::kLargest);
      blocks.Add(block);
    }
  }).join();
  List<void*> keptOut;
  for (int i = 0; i < 300; ++i) {
    void* mine = TreeBlocks::Take(TreeBlocks::kLargest);
    std::memset(mine, 0xff, TreeBlocks::kLargest);
    if (i % 60 == 0)
      keptOut.Add(mine);
    else
      TreeBlocks::Give(mine, TreeBlocks::kLargest);
  }
  for (int i = 0; i < blocks.Count(); ++i) {
    EXPECT_EQ(AsBytes(blocks[i])[0], static_cast<char>(i));
    EXPECT_EQ(AsBytes(blocks[i])[TreeBlocks::kLargest - 1], static_cast<char>(i));
  }
  for (void* block : blocks.Items()) TreeBlocks::Give(block, TreeBlocks::kLargest);
  for (void* block : keptOut.Items()) TreeBlocks::Give(block, TreeBlocks::kLargest);
}

}  // namespace
