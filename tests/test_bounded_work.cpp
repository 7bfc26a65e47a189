// Work bounded for any input, and stops that take effect: a block that makes no records is
// not read again for its expansions, the groups that INSERTs repeat are limited before the
// reading pass starts, and progress (with the user's stop) comes every few thousand groups
// within a long MINSERT or a long HATCH. The work is seen through the progress reports,
// one every kDxfGroupsPerReport groups read, never through time.
#include <gtest/gtest.h>

#include <string>

#include "plugin/DxfPlugin.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"
#include "tests/support/BuilderFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// A drawing of one block B (its body given) and the entities given.
std::string Drawing(const std::string& body, const std::string& entities) {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + body +
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Unknown(int n) {  // entities the reader passes over, one group each
  std::string text;
  for (int i = 0; i < n; ++i) text += "0\nWIPE\n";
  return text;
}

const std::string kLine = "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";

std::string Grid(int columns, int rows) {
  return "0\nINSERT\n2\nB\n70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) +
         "\n44\n1\n45\n1\n";
}

struct Load {
  HGLOBAL image = nullptr;
  int32_t error = 0;
  int32_t records = 0;
  fixtures::ProgressLog progress;
};

void LoadText(const std::string& text, Load* load, size_t stopAt = 0) {
  TempFile file(text);
  load->progress.stopAt = stopAt;
  SetErrorStatus(0);
  load->image = _GVDxfFileLoad(file.path(), 0, 0, load->progress.handle(), 0, 0, 0);
  load->error = GetErrorStatus();
  if (load->image != nullptr) {
    auto* header = static_cast<VectImageHeader*>(GlobalLock(load->image));
    load->records = header->blockCount;
    GlobalUnlock(load->image);
    _GVFreeVectImage(load->image);
  }
}

// A load whose work is not bounded would go on to this report, and stop there.
constexpr size_t kStopAt = 10;

// The reports of the ENTITIES section (the build's come after, from 51 %).
size_t ReadingReports(const Load& load) {
  size_t n = 0;
  for (const auto& call : load.progress.calls) n += call.last == kDxfReadLastPercent;
  return n;
}

// The drawing of 40 KB: a MINSERT of 1130 x 1130 cells of a block of 5,000
// entities that make no records. Each cell would walk the block again; none is read.
TEST(BoundedWork, ABlockThatMakesNoRecordsIsNotReadForItsExpansions) {
  const std::string text = Drawing(Unknown(5000), Grid(1130, 1130) + kLine);
  ASSERT_LT(text.size(), 41000u);
  Load load;
  LoadText(text, &load, kStopAt);
  EXPECT_EQ(load.error, 0);
  EXPECT_EQ(load.records, 1);
  EXPECT_LE(ReadingReports(load), 2u) << "about 5,000 groups, not 6.4 billion";
}

// With one record among them every cell must be read: 1,276,900 expansions of 5,000
// groups are over the limit of groups, which the count pass finds after one walk of the
// block, before any table or record is made.
TEST(BoundedWork, GroupsRepeatedBeyondTheLimitFailBeforeTheReading) {
  Load load;
  LoadText(Drawing(Unknown(5000) + kLine, Grid(1130, 1130)), &load, kStopAt);
  EXPECT_EQ(load.image, nullptr);
  EXPECT_EQ(load.error, 6);
  EXPECT_LE(ReadingReports(load), 2u);

  // Just over the limit: 1000 x 1001 cells of a block of 100 groups (the BLOCK's own 3,
  // 91 passed over, the LINE's 5 and the ENDBLK), 100,100,000 groups.
  const std::string body = Unknown(91) + kLine;
  Load over;
  LoadText(Drawing(body, Grid(1000, 1001)), &over, kStopAt);
  EXPECT_EQ(over.error, 6);
  EXPECT_EQ(over.image, nullptr);
  static_assert(kDxfMaxExpansionGroups == 100000000, "the grid is sized for this limit");
}

// A long MINSERT: 100 x 100 cells of a block of 105 groups, most of them replayed from
// the block cache. The reports come every kDxfGroupsPerReport groups, and a stop at one
// of them ends the load there.
TEST(BoundedWork, ProgressAndTheStopWithinALongMinsert) {
  const std::string text = Drawing(Unknown(98) + kLine, Grid(100, 100));
  const size_t cellGroups = 105;
  Load load;
  LoadText(text, &load);
  ASSERT_EQ(load.error, 0);
  EXPECT_EQ(load.records, 100 * 100);
  EXPECT_GE(ReadingReports(load), 100 * 100 * cellGroups / kDxfGroupsPerReport);

  Load stopped;
  LoadText(text, &stopped, 200);
  EXPECT_EQ(stopped.image, nullptr);
  EXPECT_EQ(stopped.error, 1);
  EXPECT_EQ(stopped.progress.calls.size(), 200u) << "nothing is read after the stop";
}

// A long HATCH: one entity of 20,000 line edges (five groups each), read by the count
// pass and twice by its reader. The reports come while it is read, and a stop among them
// ends the load.
TEST(BoundedWork, ProgressAndTheStopWithinALongHatch) {
  const int edges = 20000;
  std::string hatch =
      "0\nHATCH\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n" + std::to_string(edges) + "\n";
  for (int i = 0; i < edges; ++i) {
    const int a = i;
    const int b = (i + 1) % edges;
    hatch += "72\n1\n10\n" + std::to_string(a % 100) + "\n20\n" + std::to_string(a / 100) +
             "\n11\n" + std::to_string(b % 100) + "\n21\n" + std::to_string(b / 100) + "\n";
  }
  hatch += "97\n0\n75\n0\n76\n1\n98\n0\n";
  const std::string text = "0\nSECTION\n2\nENTITIES\n" + hatch + "0\nENDSEC\n0\nEOF\n";
  Load load;
  LoadText(text, &load);
  ASSERT_EQ(load.error, 0);
  EXPECT_GE(ReadingReports(load), 3u * 5 * edges / kDxfGroupsPerReport - 1);

  Load stopped;
  LoadText(text, &stopped, 20);
  EXPECT_EQ(stopped.image, nullptr);
  EXPECT_EQ(stopped.error, 1);
  EXPECT_EQ(stopped.progress.calls.size(), 20u);
}

}  // namespace
