// Handing out entity records and widening the extents.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/MemoryTestSeams.h"
#include "reader/DxfReader.h"
#include "tests/support/EntityReading.h"
#include "tests/support/TestSupport.h"

namespace {

// Fills a small entity table through NewEntity until it is full, makes NewEntity fail for want of
// a table or a lock, and grows a drawing's extents with ExtendExtents. A successful NewEntity
// leaves the table locked, so its caller owes one GlobalUnlock per record. The error status is
// cleared before a call that must fail, so the code found afterwards comes from that call.
TEST(NewEntity, HandsOutZeroedRecordsInOrderUpToCapacity) {
  StateHolder state;
  state->entityCapacity = 3;
  state->entityTable = GlobalAlloc(kDxfMemFlags, 3 * kDxfEntitySize);
  // Held until the end of the test, so base stays valid for comparing with the returned records.
  auto* base = static_cast<unsigned char*>(GlobalLock(state->entityTable));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    DxfEntity* e = NewEntity(state.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(e), base + kDxfEntitySize * i);
    EXPECT_EQ(state->entityCount, i + 1);
    const unsigned char zero[sizeof(DxfEntity)] = {};
    EXPECT_EQ(std::memcmp(e, zero, sizeof zero), 0);
    GlobalUnlock(state->entityTable);
  }
  SetErrorStatus(0);
  EXPECT_EQ(NewEntity(state.get()), nullptr);
  EXPECT_EQ(GetErrorStatus(), 2);
  EXPECT_EQ(state->entityCount, 3);
  GlobalUnlock(state->entityTable);
  // A lock kept by the refused fourth call would make this 2.
  EXPECT_EQ(GvzMemGetStats().liveLocks, 1) << "the state's own lock only";
}

TEST(NewEntity, NoTableOrNoLockIsOutOfMemory) {
  StateHolder state;
  state->entityCapacity = 2;
  SetErrorStatus(0);
  // The count is 0 of 2, so this failure is not the full table's error 2.
  EXPECT_EQ(NewEntity(state.get()), nullptr);
  EXPECT_EQ(GetErrorStatus(), 3);

  state->entityTable = GlobalAlloc(kDxfMemFlags, 2 * kDxfEntitySize);
  GvzMemFailNth(kGvzMemLock, 1);
  SetErrorStatus(0);
  EXPECT_EQ(NewEntity(state.get()), nullptr);
  EXPECT_EQ(GetErrorStatus(), 3);
  EXPECT_EQ(state->entityCount, 0);
}

TEST(ExtendExtents, Cases) {
  StateHolder state;
  const Pnt3d p = {5.0, -3.0, 7.0};
  ExtendExtents(state.get(), &p, 1);  // the first point sets both corners
  EXPECT_EQ(state->extMin.x, 5.0);
  EXPECT_EQ(state->extMin.y, -3.0);
  EXPECT_EQ(state->extMax.x, 5.0);
  EXPECT_EQ(state->extMax.y, -3.0);
  // The point's z of 7 is not taken up.
  EXPECT_EQ(state->extMax.z, 0.0);
  EXPECT_EQ(state->extMin.z, 0.0);

  // Beyond 32 bits is not clamped; a point that is not finite (as a text's estimated space
  // that overflows) changes nothing.
  const Pnt3d more[] = {
      {3.0e9, 1.0, 0.0}, {-1.0, 8.0, 0.0}, {NAN, NAN, 0.0}, {INFINITY, -INFINITY, 0.0}};
  // With a count of 0 the array is not read, or x would already reach 3.0e9.
  ExtendExtents(state.get(), more, 0);
  EXPECT_EQ(state->extMax.x, 5.0);
  ExtendExtents(state.get(), more, 4);
  EXPECT_EQ(state->extMax.x, 3.0e9);
  EXPECT_EQ(state->extMax.y, 8.0);
  EXPECT_EQ(state->extMin.x, -1.0);
  EXPECT_EQ(state->extMin.y, -3.0);

  // Once the extents come from the header, points no longer widen them.
  state->extentsFromHeader = true;
  const Pnt3d far = {1e12, -1e12, 0.0};
  ExtendExtents(state.get(), &far, 1);
  EXPECT_EQ(state->extMax.x, 3.0e9);
  EXPECT_EQ(state->extMin.y, -3.0);
}

}  // namespace
