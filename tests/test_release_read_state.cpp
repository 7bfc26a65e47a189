// The release of a load's state frees the entities' attached blocks even when no lock
// can be had any more: the table's records stay locked from their making to the release.
#include <gtest/gtest.h>

#include <string>

#include "plugin/DxfPlugin.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ReleaseReadState, FreesAttachedBlocksWhenLocksFail) {
  std::string text = Dxf({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "1", "door", "0",
                          "POLYLINE", "0", "VERTEX", "0", "SEQEND", "0", "ENDSEC"});
  GvzMemStats before = GvzMemGetStats();
  DxfReadState* state =
      static_cast<DxfReadState*>(GlobalLock(GlobalAlloc(kDxfMemFlags, sizeof(DxfReadState))));
  ASSERT_NE(state, nullptr);
  FileBuff buffer = MemoryBuff(text);
  ASSERT_EQ(FindSection(state, "ENTITIES", &buffer), 1);
  ASSERT_EQ(ReadEntitiesSection(state, &buffer, 0), 1);
  ASSERT_EQ(state->entityCount, 2);
  GvzMemFailNth(kGvzMemLock, 1);  // the builder failed, and the next lock would fail too
  ReleaseReadState(state, 0);
  GvzMemFailNth(0, 0);
  GvzMemStats after = GvzMemGetStats();
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
  EXPECT_EQ(after.liveLocks, before.liveLocks);
}

}  // namespace
