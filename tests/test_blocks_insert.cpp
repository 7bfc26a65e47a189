// ReadBlocksSection, and the expansion of INSERTs in both passes of the ENTITIES reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/MemoryTestSeams.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockCache.h"
#include "tests/support/DrawingRecords.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads `body` as a BLOCKS section (the section's name group already read).
// *stopLine (when given) is the line where reading stopped.
int ReadBlocks(DxfReadState* state, const std::string& body, int32_t* stopLine = nullptr) {
  KitBuff b(body);
  SetErrorStatus(0);
  int result = ReadBlocksSection(state, b.get());
  int32_t line = b.StopLine();
  if (stopLine != nullptr) *stopLine = line;
  return result;
}

TEST(BlocksSection, TwoBlocksInFileOrder) {
  // A as a newer writer makes it (its name given twice); B has no base point of its own
  // and takes the first of its entities'.
  // clang-format off
  std::string body = Dxf({"0", "BLOCK", "5", "20", "100", "AcDbEntity", "8", "0", "100",
                          "AcDbBlockBegin", "2", "A", "70", "0", "10", "1", "20", "1.5", "30",
                          "0", "3", "A", "0", "LINE", "2", "X", "10", "7", "20", "8", "0",
                          "ENDBLK", "0", "BLOCK", "8", "0", "2", "B", "70", "0", "0", "POINT",
                          "10", "3", "20", "4", "0", "ENDBLK", "0", "ENDSEC"});
  // clang-format on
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

TEST(BlocksSection, NamesOfUpTo255CharactersFit) {
  const std::string names[] = {std::string(32, 'b'), std::string(33, 'b'), std::string(255, 'b'),
                               ""};
  std::string body;
  for (const std::string& name : names) {
    body += Dxf({"0", "BLOCK", "2"}) + name + "\n" + Dxf({"0", "ENDBLK"});
  }
  body += Dxf({"0", "BLOCK", "0", "ENDBLK", "0", "ENDSEC"});  // one without a group 2
  StateHolder state;
  ASSERT_EQ(ReadBlocks(state.get(), body), 1);
  ASSERT_EQ(state->dxfBlockCount, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(state->dxfBlocks[i].name, names[i]);
  EXPECT_STREQ(state->dxfBlocks[4].name, "");
}

struct FailureCase {
  const char* name;
  std::string body;
  int32_t error;
  int32_t line;  // where reading stopped
};

TEST(BlocksSection, FailuresLeaveNoTable) {
  const FailureCase cases[] = {
      {"a name of 256 characters",
       Dxf({"0", "BLOCK", "2", "A", "0", "ENDBLK", "0", "BLOCK", "2"}) + std::string(256, 'b') +
           "\n" + Dxf({"0", "ENDBLK", "0", "ENDSEC"}),
       6, 10},
      {"no ENDSEC", Dxf({"0", "BLOCK", "2", "A", "0", "ENDBLK"}), 2, 6},
      {"the last block without ENDBLK", Dxf({"0", "BLOCK", "2", "A", "0", "ENDSEC"}), 2, 6},
      // A runs on to B's ENDBLK, and the search for the second BLOCK to the end.
      {"a block without ENDBLK before another",
       Dxf({"0", "BLOCK", "2", "A", "0", "BLOCK", "2", "B", "0", "ENDBLK", "0", "ENDSEC"}), 2, 12},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(ReadBlocks(state.get(), c.body, &line), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(line, c.line);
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
    int32_t line = 0;
    EXPECT_EQ(ReadBlocks(state.get(), body, &line), 0);
    EXPECT_EQ(GvzMemFaultFired(), 1);
    GvzMemFailNth(0, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    EXPECT_EQ(line, 8);
    EXPECT_EQ(state->dxfBlocks, nullptr);
  }
}

// ---------------------------------------------------------------------------------------
// INSERT expansion, through the readers of a load: HEADER to ENTITIES (ReadDrawing).

struct Placing {
  double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
};

std::string Insert(const std::string& name, const Placing& p = {}) {
  return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n" + std::to_string(p.x) + "\n20\n" +
         std::to_string(p.y) + "\n30\n0\n41\n" + std::to_string(p.xScale) + "\n42\n" +
         std::to_string(p.yScale) + "\n50\n" + std::to_string(p.rotation) + "\n";
}

std::string Line(double x1, double y1, double x2, double y2) {
  return "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
         std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
}

// Where an INSERT puts a point of its block: scaled, turned counter-clockwise and moved,
// worked out here step by step rather than as one map.
Pnt3d Place(const Placing& p, double baseX, double baseY, Pnt3d q) {
  double x = (q.x - baseX) * p.xScale;
  double y = (q.y - baseY) * p.yScale;
  double a = p.rotation * kPi / 180.0;
  return Pnt3d{p.x + x * std::cos(a) - y * std::sin(a), p.y + x * std::sin(a) + y * std::cos(a),
               q.z};
}

struct PlacementCase {
  const char* name;
  Placing placing;
  double endX, endY;
};

TEST(InsertExpansion, TheInsertPlacesItsBlock) {
  // Block A: base point (1, 1), a LINE from (1, 1) to (2, 1).
  const PlacementCase cases[] = {
      {"moved", {10, 10, 1, 1, 0}, 11, 10},
      {"turned counter-clockwise", {10, 10, 1, 1, 90}, 10, 11},
      {"scaled", {10, 10, 2, 3, 0}, 12, 10},
      {"mirrored", {10, 10, -1, 1, 0}, 9, 10},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(),
                          Drawing(Block("A", 1, 1, Line(1, 1, 2, 1)), Insert("A", c.placing))),
              1);
    Entities e(state.get());
    ASSERT_EQ(e.count(), 1);
    ExpectXY(e.lineStart(0), 10, 10);
    ExpectXY(e.lineEnd(0), c.endX, c.endY);
  }
}

TEST(InsertExpansion, BlocksExpandInPlaceAndReadingGoesOn) {
  // The first INSERT carries an attribute, a TEXT after the block's records, and a z; B is
  // never inserted; the second A of the same name is never taken.
  std::string lineAtZ2 =
      Dxf({"0", "LINE", "10", "0", "20", "0", "30", "2", "11", "1", "21", "1", "31", "2"});
  std::string blocks = Block("A", 0, 0, Line(0, 0, 1, 0) + lineAtZ2) +
                       Block("B", 0, 0, Line(5, 5, 6, 6)) + Block("A", 0, 0, Line(7, 7, 8, 8));
  std::string entities = Dxf({"0", "CIRCLE", "10", "0", "20", "0", "40", "1"}) +
                         Insert("A", {3, 4, 1, 1, 0}) +
                         // clang-format off
      Dxf({"66", "1", "30", "5", "0", "ATTRIB",
           "1", "x", "2", "TAG", "10", "0", "20", "0", "0", "SEQEND"}) +
                         // clang-format on
                         Dxf({"0", "POINT", "10", "9", "20", "9"}) + Insert("A", {-3, 0, 1, 1, 0});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, entities)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfCircle, kDxfLine, kDxfLine, kDxfText, kDxfPoint,
                                         kDxfLine, kDxfLine}));
  ExpectXY(e.lineStart(1), 3, 4);
  ExpectXY(e.lineEnd(1), 4, 4);
  EXPECT_EQ(e.lineStart(2).z, 2.0);  // z stays as the block has it
  ExpectXY(e.point(4, offsetof(DxfPointPayload, position)), 9, 9);
  ExpectXY(e.lineStart(5), -3, 0);
  EXPECT_EQ(state->entityCapacity, 7);
  EXPECT_EQ(state->insertDepth, 0);
  EXPECT_EQ(state->insertCount, 2);
}

TEST(InsertExpansion, NestedInsertsComposeTheirPlacements) {
  // A block inside a block inserted at (100, 0) turned by 90 degrees, holding an INSERT
  // of A at (5, 0) and then a LINE: A lands at 100 + the turned inner position.
  std::string blocks = Block("A", 0, 0, Line(0, 0, 1, 0)) +
                       Block("OUTER", 0, 0, Insert("A", {5, 0, 1, 1, 0}) + Line(0, 0, 0, 2));
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, Insert("OUTER", {100, 0, 1, 1, 90}))), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 2);
  ExpectXY(e.lineStart(0), 100, 5);
  ExpectXY(e.lineEnd(0), 100, 6);
  ExpectXY(e.lineStart(1), 100, 0);
  ExpectXY(e.lineEnd(1), 98, 0);
}

TEST(InsertExpansion, ByBlockTakesTheInsertsColourAndLineTypeThroughNesting) {
  // B draws one LINE BYBLOCK and one of its own colour; OUTER inserts B once BYBLOCK and
  // once green and dashed; the drawing inserts OUTER red and hidden, and B directly with
  // nothing of its own.
  std::string byBlock = Dxf({"0", "LINE", "62", "0", "6", "BYBLOCK", "11", "1"});
  std::string own = Dxf({"0", "LINE", "62", "5", "6", "DOT", "11", "1"});
  std::string blocks = Block("B", 0, 0, byBlock + own) +
                       Block("OUTER", 0, 0,
                             Dxf({"0", "INSERT", "2", "B", "62", "0", "6", "BYBLOCK"}) +
                                 Dxf({"0", "INSERT", "2", "B", "62", "3", "6", "DASHED"}));
  std::string entities =
      Dxf({"0", "INSERT", "2", "OUTER", "62", "1", "6", "HIDDEN"}) + Dxf({"0", "INSERT", "2", "B"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, entities)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 6);
  const struct {
    uint32_t colour;
    int32_t lineType;
  } want[] = {{0x0000FF, 19}, {0xFF0000, 16}, {0x00FF00, 10},
              {0xFF0000, 16}, {0, 0},         {0xFF0000, 16}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(+e.at(i).payload.line.colour, want[i].colour);
    EXPECT_EQ(+e.at(i).payload.line.lineType, want[i].lineType);
  }
}

TEST(InsertExpansion, ThreeLevelsWithTurnsAndScalesAtEachLevel) {
  const Placing leafInMid{4, 0, 2, 1.5, 30};
  const Placing midInTop{0, 3, -0.5, 0.5, -60};
  const Placing topInDrawing{100, 50, 3, 2, 135};
  std::string blocks = Block("LEAF", 1, 2, Line(1, 2, 3, 5)) +
                       Block("MID", 0, 1, Insert("LEAF", leafInMid)) +
                       Block("TOP", -1, 0, Insert("MID", midInTop) + Line(0, 0, 1, 1));
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(),
                        Drawing(blocks, Insert("TOP", topInDrawing) + Insert("MID", leafInMid))),
            1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 3);
  for (int end = 0; end < 2; ++end) {
    SCOPED_TRACE(end);
    Pnt3d q = end == 0 ? Pnt3d{1, 2, 0} : Pnt3d{3, 5, 0};
    Pnt3d inTop = Place(midInTop, 0, 1, Place(leafInMid, 1, 2, q));
    Pnt3d deep = Place(topInDrawing, -1, 0, inTop);
    Pnt3d got = end == 0 ? e.lineStart(0) : e.lineEnd(0);
    ExpectXY(got, deep.x, deep.y);
    // MID inserted at the top: placed by its own INSERT and the one it holds, no other.
    Pnt3d shallow = Place(leafInMid, 0, 1, Place(leafInMid, 1, 2, q));
    ExpectXY(end == 0 ? e.lineStart(2) : e.lineEnd(2), shallow.x, shallow.y);
  }
  Pnt3d lineEnd = Place(topInDrawing, -1, 0, Pnt3d{1, 1, 0});
  ExpectXY(e.lineEnd(1), lineEnd.x, lineEnd.y);
}

double NormalDegrees(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

struct ArcCase {
  const char* name;
  std::string entities;
  double cx, cy, start, end;
};

TEST(InsertExpansion, MirroredArcsKeepTheirSpan) {
  // ARCB: a quarter arc from 0 to 90 degrees of radius 1 around the origin. A mirror
  // turns its sense, so it still runs counter-clockwise from the other end.
  // clang-format off
  std::string blocks = Block("ARCB", 0, 0, Dxf({"0", "ARC", "10", "0", "20", "0", "40", "1",
                                               "50", "0", "51", "90"})) +
                       Block("MIRROR", 0, 0, Insert("ARCB", {0, 0, -1, 1, 0}));
  // clang-format on
  const ArcCase cases[] = {
      {"mirrored in x", Insert("ARCB", {10, 0, -1, 1, 0}), 10, 0, 90, 180},
      {"mirrored in y", Insert("ARCB", {0, 10, 2, -2, 0}), 0, 10, 270, 0},
      {"a mirror in a mirror is a half turn", Insert("MIRROR", {0, 0, 1, -1, 0}), 0, 0, 180, 270},
      {"mirrored and turned", Insert("MIRROR", {5, 5, 1, 1, 90}), 5, 5, 180, 270},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, c.entities)), 1);
    Entities e(state.get());
    ASSERT_EQ(e.count(), 1);
    ASSERT_EQ(e.at(0).kind, kDxfArc);
    ExpectXY(e.point(0, offsetof(DxfArcPayload, center)), c.cx, c.cy);
    EXPECT_NEAR(NormalDegrees(e.at(0).payload.arc.startAngle), c.start, 1e-9);
    EXPECT_NEAR(NormalDegrees(e.at(0).payload.arc.endAngle), c.end, 1e-9);
  }
}

// A grid of `columns` x `rows` cells of block `name`, spaced `dx` and `dy`.
std::string Grid(const std::string& name, const Placing& p, int columns, int rows, double dx,
                 double dy) {
  return Insert(name, p) + "70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) +
         "\n44\n" + std::to_string(dx) + "\n45\n" + std::to_string(dy) + "\n";
}

TEST(InsertExpansion, AGridDrawsEveryCellTurnedWithTheInsert) {
  // 3 columns 5 apart and 4 rows 7 apart, turned by 30 degrees and scaled by 2 in x: the
  // spacing turns with the INSERT but does not scale. Rows run outside, columns inside.
  const Placing turned{10, 20, 2, 1, 30};
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(),
                        Drawing(Block("A", 0, 0, Line(0, 0, 1, 0)), Grid("A", turned, 3, 4, 5, 7))),
            1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 12);
  EXPECT_EQ(state->entityCapacity, 12);
  EXPECT_EQ(state->insertCount, 12);
  const double a = 30 * kPi / 180;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
      const int i = row * 3 + column;
      double ox = 5.0 * column;
      double oy = 7.0 * row;
      double sx = 10 + ox * std::cos(a) - oy * std::sin(a);
      double sy = 20 + ox * std::sin(a) + oy * std::cos(a);
      ExpectXY(e.lineStart(i), sx, sy);
      ExpectXY(e.lineEnd(i), sx + 2 * std::cos(a), sy + 2 * std::sin(a));
    }
  }
}

TEST(InsertExpansion, GridsInsideBlocksAndDegenerateCounts) {
  // G holds a 2 x 2 grid; G inserted twice gives 8 records, the second time from the count
  // of the first walk. Counts below 1 are one cell, as a plain INSERT.
  std::string blocks =
      Block("L", 0, 0, Line(0, 0, 1, 0)) + Block("G", 0, 0, Grid("L", {}, 2, 2, 10, 10));
  std::string top = Insert("G") + Insert("G", {100, 0, 1, 1, 0}) + Grid("L", {}, 0, -3, 1, 1);
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, top)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 9);
  EXPECT_EQ(state->entityCapacity, 9);
  ExpectXY(e.lineStart(3), 10, 10);
  ExpectXY(e.lineStart(7), 110, 10);
  ExpectXY(e.lineStart(8), 0, 0);
}

struct InsertFailure {
  const char* name;
  std::string drawing;
  int32_t error;
  int32_t line;  // where reading stopped
};

TEST(InsertExpansion, BadInsertsFailTheLoad) {
  std::string a = Block("A", 0, 0, Line(0, 0, 1, 1));
  std::string name256(256, 'n');
  const InsertFailure cases[] = {
      {"a missing block", Drawing(a, Insert("B")), 6, 60},
      {"a name in another case", Drawing(Block("DOOR", 0, 0, ""), Insert("door")), 6, 48},
      // clang-format off
      {"no blocks at all", Dxf({"0", "SECTION", "2", "ENTITIES"}) + Insert("A") +
                               Dxf({"0", "ENDSEC"}), 6, 24},
      // clang-format on
      {"no block name", Drawing(a, Dxf({"0", "INSERT", "10", "0", "0", "ENDSEC"})), 6, 46},
      {"a block name of 256 characters", Drawing(a, Insert(name256)), 6, 46},
      {"a layer name of 256 characters", Drawing(a, "0\nINSERT\n2\nA\n8\n" + name256 + "\n"), 6,
       46},
      {"a nested INSERT of a missing block",
       Drawing(a + Block("C", 0, 0, Insert("B")), Insert("C")), 6, 68},
      // Refused by the count of its cells, before their product with the expansions that
      // each cell makes is formed.
      {"a grid of 2^31 - 1 by 2^31 - 1 cells of a block that inserts another twice",
       Drawing(a + Block("N", 0, 0, Insert("A") + Insert("A")),
               Grid("N", {}, 2147483647, 2147483647, 1, 1)),
       6, 86},
      {"the data ends inside the INSERT",
       Dxf({"0", "SECTION", "2", "BLOCKS"}) + a +
           Dxf({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "INSERT", "2", "A"}),
       2, 44},
  };
  for (const InsertFailure& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(ReadDrawing(state.get(), c.drawing, &line), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(state->entityTable, nullptr);  // the count pass met it first
  }
}

TEST(InsertExpansion, LongNamesAndTheEmptyNameAreAccepted) {
  // Names of 32, 33 and 255 characters, two of 255 that differ in the last one only, and
  // INSERTs on a layer of 255 characters; an INSERT without a name takes the block of the
  // empty name.
  const std::string long1 = std::string(254, 'n') + "a";
  const std::string long2 = std::string(254, 'n') + "b";
  const std::string layer255(255, 'l');
  std::string blocks = Block(std::string(32, 'n'), 0, 0, Line(0, 0, 1, 1)) +
                       Block(std::string(33, 'n'), 0, 0, Line(0, 0, 2, 2)) +
                       Block(long1, 0, 0, Dxf({"0", "CIRCLE", "40", "1"})) +
                       Block(long2, 0, 0, Dxf({"0", "ARC", "40", "1"})) +
                       "0\nBLOCK\n2\n\n0\nPOINT\n0\nENDBLK\n";
  std::string entities = Insert(std::string(33, 'n')) + Insert(std::string(32, 'n')) +
                         Insert(long2) + Insert(long1) +
                         Dxf({"0", "INSERT", "10", "0", "20", "0", "8"}) + layer255 + "\n";
  std::string tables = Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "1",
                            "0", "LAYER", "2"}) +
                       layer255 + "\n" + Dxf({"62", "1", "0", "ENDTAB", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), tables + Drawing(blocks, entities)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfLine, kDxfLine, kDxfArc, kDxfCircle, kDxfPoint}));
  ExpectXY(e.lineEnd(0), 2, 2);
  EXPECT_EQ(+e.at(4).payload.point.colour, 0x0000FFu);  // the long layer's red
}

// ---------------------------------------------------------------------------------------
// Runaway expansion: each case fails with error 6 in the count pass of a load and, on its
// own, in the reading pass, well before it could exhaust the stack or the clock.

// Blocks B0 .. B<n-1>, each inserting the next; the last one is empty.
std::string Chain(int n) {
  std::string blocks;
  for (int i = 0; i < n; ++i) {
    std::string body = i + 1 < n ? Insert("B" + std::to_string(i + 1)) : std::string();
    blocks += Block("B" + std::to_string(i), 0, 0, body);
  }
  return blocks;
}

// E0 empty; E<k> inserts E<k-1> ten times: E<levels> makes 10^levels + ... expansions.
std::string Fan(int levels) {
  std::string blocks = Block("E0", 0, 0, "");
  for (int k = 1; k <= levels; ++k) {
    std::string body;
    for (int i = 0; i < 10; ++i) body += Insert("E" + std::to_string(k - 1));
    blocks += Block("E" + std::to_string(k), 0, 0, body);
  }
  return blocks;
}

// Readies the reading pass without the count pass: the BLOCKS section read, the first
// group of the ENTITIES section current, and a table with room for `capacity` records.
void StartReadingPassAlone(DxfReadState* state, FileBuff* buffer, int32_t capacity) {
  ASSERT_EQ(FindSection(state, "BLOCKS", buffer), 1);
  ASSERT_EQ(ReadBlocksSection(state, buffer), 1);
  ASSERT_EQ(FindSection(state, "ENTITIES", buffer), 1);
  ASSERT_EQ(ReadGroup(state, buffer), 1);
  state->entityCapacity = capacity;
  state->entityTable = GlobalAlloc(kDxfMemFlags, static_cast<uint32_t>(capacity) * kDxfEntitySize);
}

struct RunawayCase {
  const char* name;
  std::string blocks;
  std::string top;           // the INSERTs of the ENTITIES section
  int32_t expansionsBefore;  // for the reading pass alone: expansions already made
  int32_t line;              // where the count pass stopped
  int32_t readingLine;       // where the reading pass alone stopped
};

std::vector<RunawayCase> RunawayCases() {
  return {
      {"a block inserting itself", Block("SELF", 0, 0, Line(0, 0, 1, 1) + Insert("SELF")),
       Insert("SELF"), 0, 50, 50},
      {"a cycle through two blocks",
       Block("P", 0, 0, Insert("Q")) + Block("Q", 0, 0, Line(0, 0, 1, 1) + Insert("P")),
       Insert("P"), 0, 86, 86},
      {"65 levels of nesting", Chain(65), Insert("B0"), 0, 2306, 2306},
      {"ten million expansions of empty blocks", Fan(7), Insert("E7"), 1280000 - 100, 1262, 146},
  };
}

TEST(InsertExpansion, RunawayExpansionFailsInBothPasses) {
  for (const RunawayCase& c : RunawayCases()) {
    SCOPED_TRACE(c.name);
    std::string drawing = Drawing(c.blocks, c.top);
    {
      StateHolder state;
      int32_t line = 0;
      EXPECT_EQ(ReadDrawing(state.get(), drawing, &line), 0);
      EXPECT_EQ(GetErrorStatus(), 6);
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(state->entityTable, nullptr);  // the count pass refused it
    }
    // The reading pass alone, on a table with room for the records it may hand out.
    StateHolder state;
    KitBuff kit(drawing);
    FileBuff& b = *kit.get();
    StartReadingPassAlone(state.get(), &b, 100);
    state->insertCount = c.expansionsBefore;
    DxfInsert identity;
    InitInsert(&identity);
    SetErrorStatus(0);
    EXPECT_EQ(ReadInsert(state.get(), &b, &identity), 0);
    EXPECT_EQ(GetErrorStatus(), 6);
    EXPECT_EQ(kit.StopLine(), c.readingLine);
  }
}

// A block counted once and inserted again is held to the limits where it stands now.
TEST(InsertExpansion, ABlockCountedBeforeMeetsTheLimitsAgain) {
  // C0 nests 40 deep; inserted at the top it fits, below a chain of 30 it does not.
  std::string deep;
  for (int i = 0; i < 40; ++i) {
    deep += Block("C" + std::to_string(i), 0, 0, i < 39 ? Insert("C" + std::to_string(i + 1)) : "");
  }
  std::string chain;
  for (int i = 0; i < 30; ++i) {
    chain += Block("D" + std::to_string(i), 0, 0,
                   Insert(i < 29 ? "D" + std::to_string(i + 1) : std::string("C0")));
  }
  // 1000 INSERTs of a block of 1280 LINEs, and one LINE more: 1280001 records.
  std::string lines;
  for (int i = 0; i < 1280; ++i) lines += Dxf({"0", "LINE"});
  std::string manyInserts;
  for (int i = 0; i < 1000; ++i) manyInserts += Dxf({"0", "INSERT", "2", "R"});
  const InsertFailure cases[] = {
      {"too deep the second time",
       Drawing(deep + chain, Insert("C0") + Line(0, 0, 1, 1) + Insert("D0")), 6, 2504},
      {"too many records", Drawing(Block("R", 0, 0, lines), manyInserts + Dxf({"0", "LINE"})), 6,
       6592},
      {"a grid of too many records",
       Drawing(Block("R", 0, 0, lines), Grid("R", {}, 40, 25, 1, 1) + Dxf({"0", "LINE"})), 6, 2618},
      {"a grid of too many cells", Drawing(Block("E", 0, 0, ""), Grid("E", {}, 2000, 1000, 0, 0)),
       6, 20},
      {"a grid whose cells overflow 32 bits",
       Drawing(Block("E", 0, 0, ""), Grid("E", {}, 2147483647, 2147483647, 0, 0)), 6, 20},
      {"a grid of blocks that expand too often",
       Drawing(Block("E", 0, 0, "") + Block("M", 0, 0, Grid("E", {}, 1000, 1000, 0, 0)),
               Grid("M", {}, 2, 1, 0, 0)),
       6, 64},
  };
  for (const InsertFailure& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(ReadDrawing(state.get(), c.drawing, &line), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(state->entityTable, nullptr);
  }
}

// A block counted before is held to the nesting limit exactly: 64 levels in all are read,
// one more is refused, as a fresh walk would.
TEST(InsertExpansion, TheNestingLimitHoldsExactlyForABlockCountedBefore) {
  // C0 nests 40 deep with a LINE in the innermost; it is counted at the top first, then
  // inserted again below a chain of D blocks.
  std::string deep;
  for (int i = 0; i < 40; ++i) {
    deep += Block("C" + std::to_string(i), 0, 0,
                  i < 39 ? Insert("C" + std::to_string(i + 1)) : Line(0, 0, 1, 1));
  }
  const struct {
    int chain;
    int result;
    int32_t line;  // where reading stopped when it failed
  } cases[] = {{24, 1, 0}, {25, 0, 2336}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chain);
    std::string chain;
    for (int i = 0; i < c.chain; ++i) {
      chain += Block("D" + std::to_string(i), 0, 0,
                     Insert(i + 1 < c.chain ? "D" + std::to_string(i + 1) : std::string("C0")));
    }
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(ReadDrawing(state.get(), Drawing(deep + chain, Insert("C0") + Insert("D0")), &line),
              c.result);
    if (c.result == 1) {
      EXPECT_EQ(state->entityCount, 2);
    } else {
      EXPECT_EQ(GetErrorStatus(), 6);
      EXPECT_EQ(line, c.line);
    }
  }
}

// 64 levels of nesting and 1280000 expansions are still read.
TEST(InsertExpansion, TheLimitsThemselvesAreAccepted) {
  {
    StateHolder state;
    std::string blocks = Chain(64);
    blocks.insert(blocks.rfind("0\nENDBLK"), Line(0, 0, 1, 1));
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, Insert("B0"))), 1);
    EXPECT_EQ(state->entityCount, 1);
  }
  // 1000 INSERTs of a block holding 1279 INSERTs of an empty block: 1000 * 1280.
  std::string many;
  for (int i = 0; i < 1279; ++i) many += Dxf({"0", "INSERT", "2", "E"});
  std::string blocks = Block("E", 0, 0, "") + Block("M", 0, 0, many + Line(0, 0, 1, 1));
  std::string top;
  for (int i = 0; i < 1000; ++i) top += Dxf({"0", "INSERT", "2", "M"});
  {
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, top)), 1);
    // The count pass met every expansion; the reading pass passes over those of the empty
    // block, which make no records.
    EXPECT_EQ(state->insertCount, 1000);
    EXPECT_EQ(state->entityCount, 1000);
  }
  {
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(
        ReadDrawing(state.get(), Drawing(blocks, top + Dxf({"0", "INSERT", "2", "E"})), &line), 0);
    EXPECT_EQ(GetErrorStatus(), 6);
    EXPECT_EQ(line, 9180);
  }
  // A grid of 1280 x 1000 cells is as many expansions.
  {
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(Block("E", 0, 0, ""),
                                               Grid("E", {}, 1280, 1000, 1, 1) + Line(0, 0, 1, 1))),
              1);
    EXPECT_EQ(state->insertCount, 0);
    EXPECT_EQ(state->entityCount, 1);
  }
}

// ---------------------------------------------------------------------------------------
// The block cache: every expansion after a block's first takes its groups from the cache.

// The 1-based number of the n-th line of `text` that reads `line`.
int32_t NumberOfLine(const std::string& text, const std::string& line, int n) {
  int32_t number = 1;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, end - at, line) == 0 && --n == 0) return number;
    at = end + 1;
    ++number;
  }
  return 0;
}

struct ReplayStopCase {
  const char* name;
  std::string blocks;
  std::string top;   // one INSERT (or grid) of the ENTITIES section
  int32_t capacity;  // records the table has room for: the next one fails with error 2
  int lineOfBlock;   // where reading stops: at this "LINE" of the drawing
  bool replayed;     // whether the failing entity's groups came from the cache
};

// The reading pass alone on a table too small, so that the entity after the last that
// fits fails: in the first expansion of a block, read from the file data, or among the
// groups the cache replays in a later one, reading stops at the same line, the one where
// the failing entity begins.
TEST(BlockCache, AFailureAmongReplayedGroupsStopsWhereTheFileReadingWould) {
  // A comment within the block's groups is replayed and passed over as read.
  const std::string a =
      Block("A", 0, 0, Line(0, 0, 1, 0) + "999\na comment\n" + Line(0, 1, 1, 1) + Line(0, 2, 1, 2));
  const std::string b = Block("B", 0, 0, Insert("A") + Line(5, 5, 6, 6));
  const ReplayStopCase cases[] = {
      {"first cell, second LINE", a, Grid("A", {}, 2, 1, 10, 10), 1, 2, false},
      {"second cell, second LINE", a, Grid("A", {}, 2, 1, 10, 10), 4, 2, true},
      {"third cell, third LINE", a, Grid("A", {}, 3, 1, 10, 10), 8, 3, true},
      {"second cell of B, in its A", a + b, Grid("B", {}, 2, 1, 10, 10), 4, 1, true},
      {"second cell of B, in its A again", a + b, Grid("B", {}, 2, 1, 10, 10), 5, 2, true},
      {"second cell of B, after its A", a + b, Grid("B", {}, 2, 1, 10, 10), 7, 4, true},
  };
  for (const ReplayStopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string drawing = Drawing(c.blocks, c.top);
    StateHolder state;
    KitBuff kit(drawing);
    FileBuff& buffer = *kit.get();
    StartReadingPassAlone(state.get(), &buffer, c.capacity);
    DxfInsert identity;
    InitInsert(&identity);
    SetErrorStatus(0);
    EXPECT_EQ(ReadInsert(state.get(), &buffer, &identity), 0);
    EXPECT_EQ(GetErrorStatus(), 2);
    EXPECT_EQ(state->entityCount, c.capacity);
    EXPECT_EQ(state->blockCache != nullptr, c.replayed);
    EXPECT_EQ(kit.StopLine(), NumberOfLine(drawing, "LINE", c.lineOfBlock));
  }
}

// A block inserted three times is read from the file data once, then into the cache, and
// its second and third expansions replay every one of its groups.
TEST(BlockCache, TheSecondAndThirdExpansionsReplayTheBlock) {
  const std::string blocks = Block("A", 0, 0, Line(0, 0, 1, 0) + "999\nnoted\n" + Line(0, 1, 1, 1));
  const std::string top =
      Insert("A", {10, 0, 1, 1, 0}) + Insert("A", {20, 0, 1, 1, 0}) + Insert("A", {30, 0, 1, 1, 0});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, top)), 1);
  ASSERT_NE(state->blockCache, nullptr);
  const auto* cached = reinterpret_cast<const DxfCachedBlock*>(
      reinterpret_cast<const char*>(state->blockCache) + sizeof(DxfBlockCache));
  ASSERT_EQ(cached[0].fill, kDxfBlockCached);
  // The BLOCK's own 6 groups after its "0"/"BLOCK", the LINEs' 12, the comment, the ENDBLK.
  EXPECT_EQ(cached[0].count, 6u + 12 + 1 + 1);
  EXPECT_EQ(cached[0].replayed, 2 * cached[0].count);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 6);
  for (int i = 0; i < 6; ++i) ExpectXY(e.lineStart(i), 10.0 * (i / 2 + 1), i % 2);
}

// A block whose groups do not fit in the cache is read from the file data at every
// expansion, next to blocks that the cache holds, to the same records.
TEST(BlockCache, ABlockTooLargeForTheCacheIsReadFromTheFileEachTime) {
  // 40,000 groups of four bytes each take some 34 bytes each in the cache: more than
  // twice the file's size.
  std::string filler;
  for (int i = 0; i < 40000; ++i) filler += "5\nA\n";
  const std::string blocks =
      Block("BIG", 0, 0, filler + Line(0, 0, 1, 0)) + Block("SMALL", 0, 0, Line(0, 0, 0, 1));
  const std::string top = Insert("BIG", {10, 0, 1, 1, 0}) + Insert("SMALL", {20, 0, 1, 1, 0}) +
                          Insert("BIG", {30, 0, 1, 1, 0}) + Insert("SMALL", {40, 0, 1, 1, 0});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, top)), 1);
  ASSERT_NE(state->blockCache, nullptr);
  const auto* cached = reinterpret_cast<const DxfCachedBlock*>(
      reinterpret_cast<const char*>(state->blockCache) + sizeof(DxfBlockCache));
  EXPECT_EQ(cached[0].fill, kDxfBlockNotCached);  // BIG: read from the file data
  EXPECT_EQ(cached[1].fill, kDxfBlockCached);     // SMALL: in the cache
  EXPECT_EQ(cached[0].replayed, 0u);
  EXPECT_EQ(cached[1].replayed, cached[1].count) << "SMALL's second expansion";
  Entities e(state.get());
  ASSERT_EQ(e.count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double x = 10.0 * (i + 1);
    ExpectXY(e.lineStart(i), x, 0);
    ExpectXY(e.lineEnd(i), i % 2 == 0 ? x + 1 : x, i % 2 == 0 ? 0 : 1);
  }
}

// The block's record in the cache of a read drawing.
const DxfCachedBlock& CachedBlock(const DxfReadState* state, int index) {
  return reinterpret_cast<const DxfCachedBlock*>(reinterpret_cast<const char*>(state->blockCache) +
                                                 sizeof(DxfBlockCache))[index];
}

std::string ThreeInserts(const std::string& name) {
  return Insert(name, {10, 0, 1, 1, 0}) + Insert(name, {20, 0, 1, 1, 0}) +
         Insert(name, {30, 0, 1, 1, 0});
}

// Replayed values are the values read: of 15, 16 and 17 characters, each after a longer
// one, in every expansion.
TEST(BlockCache, ValuesOfEveryLengthReplayAsRead) {
  std::string body;
  for (int length : {15, 16, 17}) {
    body += "0\nTEXT\n5\n" + std::string(40, 'h') + "\n10\n0\n20\n0\n40\n1\n1\n" +
            std::string(static_cast<size_t>(length), static_cast<char>('a' + length - 15)) + "\n";
  }
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(Block("T", 0, 0, body), ThreeInserts("T"))), 1);
  ASSERT_NE(state->blockCache, nullptr);
  EXPECT_EQ(CachedBlock(state.get(), 0).fill, kDxfBlockCached);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 9);
  for (int i = 0; i < 9; ++i) {
    const int length = 15 + i % 3;
    EXPECT_EQ(std::string(static_cast<const DxfTextData*>(e.at(i).attachData)->text),
              std::string(static_cast<size_t>(length), static_cast<char>('a' + length - 15)))
        << i;
  }
}

// The cache takes twice the file's size (up to its bound): a larger drawing's block that
// needs more than the smallest cache is held and replayed.
TEST(BlockCache, TheCacheGrowsWithTheFile) {
  std::string filler;
  for (int i = 0; i < 2000; ++i) filler += "5\n" + std::string(40, 'f') + "\n";
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(Block("BIG", 0, 0, filler + Line(0, 0, 1, 0)),
                                             ThreeInserts("BIG"))),
            1);
  ASSERT_NE(state->blockCache, nullptr);
  const DxfCachedBlock& block = CachedBlock(state.get(), 0);
  ASSERT_EQ(block.fill, kDxfBlockCached);
  EXPECT_EQ(block.replayed, 2 * block.count);
}

// Blocks of every size around the cache's capacity, the last value a byte longer each
// time: each is held whole and replayed, or read from the file data, to the same records.
TEST(BlockCache, BlocksAroundTheCachesCapacityGiveTheSameRecords) {
  auto drawing = [](int groups, int extra) {
    std::string filler;
    for (int i = 0; i < groups; ++i) filler += "5\nA\n";
    filler += "5\n" + std::string(static_cast<size_t>(extra), 'B') + "\n";
    return Drawing(Block("F", 0, 0, filler + Line(0, 0, 1, 0)), ThreeInserts("F"));
  };
  auto held = [&](int groups) {
    StateHolder state;
    EXPECT_EQ(ReadDrawing(state.get(), drawing(groups, 0)), 1);
    return state->blockCache != nullptr && CachedBlock(state.get(), 0).fill == kDxfBlockCached;
  };
  // The most filler groups whose block the cache holds.
  int low = 1;
  int high = 4000;
  ASSERT_TRUE(held(low));
  ASSERT_FALSE(held(high));
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    (held(middle) ? low : high) = middle;
  }
  for (int groups : {low, high}) {
    for (int extra = 0; extra <= 40; ++extra) {
      SCOPED_TRACE(testing::Message() << groups << " groups, a last value of " << extra);
      StateHolder state;
      ASSERT_EQ(ReadDrawing(state.get(), drawing(groups, extra)), 1);
      Entities e(state.get());
      ASSERT_EQ(e.count(), 3);
      for (int i = 0; i < 3; ++i) {
        ExpectXY(e.lineStart(i), 10.0 * (i + 1), 0);
        ExpectXY(e.lineEnd(i), 10.0 * (i + 1) + 1, 0);
      }
    }
  }
}

// Comments are passed over in replayed groups as in read ones: inside a HATCH's boundary,
// whose groups are taken in order, a comment handed on would end the path early.
TEST(BlockCache, CommentsInAReplayedBlockArePassedOver) {
  const std::string hatch =
      "0\nHATCH\n8\n0\n70\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n"
      "999\nnoted\n10\n4\n20\n0\n10\n4\n20\n4\n10\n0\n20\n4\n97\n0\n78\n0\n";
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(Block("H", 0, 0, hatch), ThreeInserts("H"))), 1);
  ASSERT_NE(state->blockCache, nullptr);
  EXPECT_EQ(CachedBlock(state.get(), 0).fill, kDxfBlockCached);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto* head = static_cast<const DxfPolylineHead*>(e.at(i).attachData);
    ASSERT_EQ(head->vertexCount, 4);
    ExpectXY(head->vertices[1].position, 10.0 * (i + 1) + 4, 0);
  }
}

}  // namespace
