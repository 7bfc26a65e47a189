// The Linux stand-in for Windows global memory: fixed blocks, the limit of movable
// blocks a process gets, and the fallback from movable to fixed memory.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/GlobalMemory.h"
#include "tests/support/TestSupport.h"

namespace {

// Exercises global memory through its allocation calls and its counters. A fixed block's handle is
// its own address while a movable block's is not, so comparing GlobalLock's result with the handle
// tells which kind an allocation gave. The movable-block count is shared between tests, which is
// why one compares against a snapshot and another gives back what it took.
bool AllZero(const void* p, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(GlobalMemory, FixedBlockIsItsOwnHandle) {
  GvzMemStats before = GvzMemGetStats();
  HGLOBAL h = GlobalAlloc(kDxfFixedMemFlags, 24);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(static_cast<void*>(p), h) << "the handle is the address";
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalHandle(p + 1), nullptr) << "only the start of a block is known";
  EXPECT_EQ(GlobalSize(h), 24u);
  EXPECT_TRUE(AllZero(p, 24));
  EXPECT_EQ(GlobalUnlock(h), 1) << "no effect, reported as Windows does";
  EXPECT_EQ(GvzMemGetStats().liveLocks, before.liveLocks) << "a fixed block is never locked";
  EXPECT_EQ(GvzMemGetStats().movableBlocks, before.movableBlocks);

  // Marks the 24 old bytes, so that after the move copied content can be told from the 4072 zeroed
  // bytes added behind it.
  std::memset(p, 0x5A, 24);
  // A refused resize must leave the block intact: the next call resizes the same handle and
  // expects its bytes.
  EXPECT_EQ(GlobalReAlloc(h, 4096, kDxfFixedMemFlags), nullptr) << "grows only if it may move";
  HGLOBAL grown = GlobalReAlloc(h, 4096, kDxfMemFlags);
  ASSERT_NE(grown, nullptr);
  auto* q = static_cast<unsigned char*>(GlobalLock(grown));
  EXPECT_EQ(static_cast<void*>(q), grown) << "moved, its new address is its handle";
  EXPECT_EQ(q[0], 0x5A);
  EXPECT_EQ(q[23], 0x5A);
  EXPECT_TRUE(AllZero(q + 24, 4096 - 24));
  EXPECT_EQ(GlobalFree(grown), nullptr);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(grown), grown) << "a stale handle is refused";
  EXPECT_EQ(GlobalLock(grown), nullptr);
}

TEST(GlobalMemory, MovableBlocksEndAt65536AndFixedOnesTakeOver) {
  void* fixed = nullptr;
  {
    // Holds the movable blocks up to the limit until the scope ends; the fixed block outlives it
    // through the pointer declared outside.
    MovableBlocksTaken taken;
    EXPECT_GT(taken.count(), 0u);
    EXPECT_EQ(GvzMemGetStats().movableBlocks, 65536);
    EXPECT_EQ(GlobalAlloc(kDxfMemFlags, 16), nullptr);
    HGLOBAL h = GvzAllocMovableOrFixed(16);
    ASSERT_NE(h, nullptr);
    fixed = GlobalLock(h);
    EXPECT_EQ(fixed, h) << "fixed memory when no movable block is left";
    EXPECT_TRUE(AllZero(fixed, 16));
  }
  // The same release as a movable block's: the handle of the address, unlock, free.
  GlobalUnlock(GlobalHandle(fixed));
  EXPECT_EQ(GlobalFree(GlobalHandle(fixed)), nullptr);

  HGLOBAL movable = GvzAllocMovableOrFixed(16);
  ASSERT_NE(movable, nullptr);
  EXPECT_NE(GlobalLock(movable), movable) << "movable again once blocks were freed";
  GlobalUnlock(movable);
  GlobalFree(movable);
}

TEST(GlobalMemory, InjectedAllocationFaultRefusesTheFixedRetryToo) {
  // Fails the next allocation, the movable attempt; the fixed retry inside the same call must not
  // hide that.
  GvzMemFailNth(kGvzMemAlloc, 1);
  EXPECT_EQ(GvzAllocMovableOrFixed(16), nullptr);
  EXPECT_EQ(GvzMemFaultFired(), 1);
  HGLOBAL fixed = GlobalAlloc(kDxfFixedMemFlags, 16);
  EXPECT_NE(fixed, nullptr) << "only the retry right after the fault is refused";
  GlobalFree(fixed);
}

}  // namespace
