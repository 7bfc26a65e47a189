// ReadBlocksSection, and the expansion of INSERTs in both passes of the ENTITIES reader.
#include <gtest/gtest.h>

#include <string>

#include "platform/MemoryTestSeams.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads `body` as a BLOCKS section (the section's name group already read).
int ReadBlocks(DxfReadState* state, const std::string& body) {
  FileBuff b = MemoryBuff(body);
  SetErrorStatus(0);
  return ReadBlocksSection(state, &b);
}

TEST(BlocksSection, TwoBlocksInFileOrder) {
  // A as a newer writer makes it (its name given twice); B has no base point of its own
  // and takes the first of its entities'.
  std::string body = Dxf({"0", "BLOCK", "5", "20", "100", "AcDbEntity", "8", "0", "100",
                          "AcDbBlockBegin", "2", "A", "70", "0", "10", "1", "20", "1.5", "30",
                          "0", "3", "A", "0", "LINE", "2", "X", "10", "7", "20", "8", "0",
                          "ENDBLK", "0", "BLOCK", "8", "0", "2", "B", "70", "0", "0", "POINT",
                          "10", "3", "20", "4", "0", "ENDBLK", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadBlocks(state.get(), body), 1);
  ASSERT_EQ(state->dxfBlockCount, 2);
  const DxfBlock& a = state->dxfBlocks[0];
  const DxfBlock& b = state->dxfBlocks[1];
  EXPECT_STREQ(a.name, "A");
  EXPECT_DOUBLE_EQ(a.basePoint.x, 1.0);
  EXPECT_DOUBLE_EQ(a.basePoint.y, 1.5);
  EXPECT_STREQ(b.name, "B");
  EXPECT_DOUBLE_EQ(b.basePoint.x, 3.0);
  EXPECT_DOUBLE_EQ(b.basePoint.y, 4.0);
  // The body starts with the BLOCK entity's own groups.
  EXPECT_EQ(body.compare(static_cast<size_t>(a.entityPos), 5, "5\n20\n"), 0);
  EXPECT_EQ(body.compare(static_cast<size_t>(b.entityPos), 4, "8\n0\n"), 0);
}

TEST(BlocksSection, NoBlockMakesNoTable) {
  StateHolder state;
  ASSERT_EQ(ReadBlocks(state.get(), Dxf({"0", "ENDSEC"})), 1);
  EXPECT_EQ(state->dxfBlockCount, 0);
  EXPECT_EQ(state->dxfBlocks, nullptr);
}

TEST(BlocksSection, NamesOfThirtyTwoCharactersFit) {
  std::string name32(32, 'b');
  std::string body = Dxf({"0", "BLOCK", "2"}) + name32 + "\n" + Dxf({"0", "ENDBLK", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadBlocks(state.get(), body), 1);
  EXPECT_EQ(state->dxfBlocks[0].name, name32);
}

struct FailureCase {
  const char* name;
  std::string body;
  int32_t error;
};

TEST(BlocksSection, FailuresLeaveNoTable) {
  const FailureCase cases[] = {
      {"a name of 33 characters",
       Dxf({"0", "BLOCK", "2", "A", "0", "ENDBLK", "0", "BLOCK", "2"}) + std::string(33, 'b') +
           "\n" + Dxf({"0", "ENDBLK", "0", "ENDSEC"}),
       6},
      {"no ENDSEC", Dxf({"0", "BLOCK", "2", "A", "0", "ENDBLK"}), 2},
      {"the last block without ENDBLK", Dxf({"0", "BLOCK", "2", "A", "0", "ENDSEC"}), 2},
      // A runs on to B's ENDBLK, and the search for the second BLOCK to the end.
      {"a block without ENDBLK before another",
       Dxf({"0", "BLOCK", "2", "A", "0", "BLOCK", "2", "B", "0", "ENDBLK", "0", "ENDSEC"}), 2},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    EXPECT_EQ(ReadBlocks(state.get(), c.body), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(state->dxfBlocks, nullptr);
    EXPECT_EQ(state->dxfBlockCount, 0);
  }
}

TEST(BlocksSection, AFailedAllocationIsOutOfMemory) {
  std::string body = Dxf({"0", "BLOCK", "2", "A", "0", "ENDBLK", "0", "ENDSEC"});
  for (uint32_t op : {kGvzMemAlloc, kGvzMemLock}) {
    SCOPED_TRACE(op);
    StateHolder state;
    GvzMemFailNth(op, 1);
    EXPECT_EQ(ReadBlocks(state.get(), body), 0);
    EXPECT_EQ(GvzMemFaultFired(), 1);
    GvzMemFailNth(0, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    EXPECT_EQ(state->dxfBlocks, nullptr);
  }
}

}  // namespace
