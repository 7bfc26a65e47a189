// The Linux stand-in for Windows global memory keeps every live block findable: through
// thousands of allocations and frees in a scrambled order each live handle locks to its own
// data, GlobalHandle maps the data back, and freed handles and foreign addresses are
// refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/GlobalMemory.h"
#include "platform/MemoryTestSeams.h"

namespace {

TEST(MemoryRegistry, EveryLiveBlockStaysFindableThroughScrambledFrees) {
  const int32_t before = GvzMemGetStats().liveBlocks;
  constexpr int kBlocks = 5000;
  std::vector<HGLOBAL> handles(kBlocks);
  for (int i = 0; i < kBlocks; ++i) {
    handles[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(4 + i % 13));
    ASSERT_NE(handles[i], nullptr);
    auto* data = static_cast<int32_t*>(GlobalLock(handles[i]));
    ASSERT_NE(data, nullptr);
    *data = i;
    GlobalUnlock(handles[i]);
  }
  // Frees two blocks of every three, in an order that cuts runs of the table everywhere.
  std::vector<bool> freed(kBlocks, false);
  for (int k = 0; k < kBlocks; ++k) {
    int i = static_cast<int>((static_cast<uint32_t>(k) * 2654435761u) % kBlocks);
    if (i % 3 == 0 || freed[i]) continue;
    EXPECT_EQ(GlobalFree(handles[i]), nullptr);
    freed[i] = true;
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (freed[i]) {
      EXPECT_EQ(GlobalSize(handles[i]), 0u) << i;
      EXPECT_EQ(GlobalLock(handles[i]), nullptr) << i;
      EXPECT_EQ(GlobalFree(handles[i]), handles[i]) << i;  // not live: handed back
      continue;
    }
    EXPECT_EQ(GlobalSize(handles[i]), static_cast<SIZE_T>(4 + i % 13)) << i;
    auto* data = static_cast<int32_t*>(GlobalLock(handles[i]));
    ASSERT_NE(data, nullptr) << i;
    EXPECT_EQ(*data, i);
    EXPECT_EQ(GlobalHandle(data), handles[i]) << i;
    EXPECT_EQ(GlobalHandle(reinterpret_cast<unsigned char*>(data) + 1), nullptr) << i;
    GlobalUnlock(handles[i]);
  }
  for (int i = 0; i < kBlocks; ++i) {
    if (!freed[i]) {
      EXPECT_EQ(GlobalFree(handles[i]), nullptr);
    }
  }
  EXPECT_EQ(GvzMemGetStats().liveBlocks, before);
}

// A handle kept after its block was freed stays refused when a new block takes the freed
// block's place, and a movable block's data address is no handle of it.
TEST(MemoryRegistry, StaleAndDataAddressHandlesAreRefused) {
  HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32);
  ASSERT_NE(first, nullptr);
  void* data = GlobalLock(first);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(GlobalLock(data), nullptr) << "the data address of a movable block";
  EXPECT_EQ(GlobalSize(data), 0u);
  EXPECT_EQ(GlobalFree(data), data);
  GlobalUnlock(first);
  ASSERT_EQ(GlobalFree(first), nullptr);
  for (int i = 0; i < 3; ++i) {
    HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(GlobalLock(first), nullptr) << i;
    EXPECT_EQ(GlobalSize(first), 0u) << i;
    EXPECT_EQ(GlobalFree(first), first) << i;
    EXPECT_EQ(GlobalSize(next), 32u);
    EXPECT_EQ(GlobalFree(next), nullptr);
  }
}

}  // namespace
