// Attributes, leaders and dimensions: the annotation entities, each drawn with records of
// the kinds the image has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/DrawingRecords.h"

namespace {

const DxfTextData& TextOf(const Entities& e, int i) {
  return *static_cast<const DxfTextData*>(e.at(i).attachData);
}

const DxfPolylineHead& HeadOf(const Entities& e, int i) {
  return *static_cast<const DxfPolylineHead*>(e.at(i).attachData);
}

Pnt3d VertexAt(const Entities& e, int i, int v) {
  const auto* bytes = static_cast<const unsigned char*>(e.at(i).attachData);
  return reinterpret_cast<const DxfVertex*>(bytes + kDxfPolyRecordSize * (v + 1))->position;
}

std::string Door() {
  return Block("DOOR", 0, 0, Dxf({"0", "LINE", "10", "0", "20", "0", "11", "0", "21", "2"}));
}

TEST(Attributes, VisibleAttributesAreTextsWhereTheyStand) {
  // A door inserted at (10, 0) turned by 90 with two attributes: the visible one is drawn
  // at its own point (already where the INSERT put it), the invisible one not at all.
  // clang-format off
  std::string entities =
      Dxf({"0", "INSERT", "2", "DOOR", "10", "10", "20", "0", "50", "90", "66", "1",
           "0", "ATTRIB", "8", "0", "62", "1", "10", "12", "20", "3", "40", "2.5", "50", "90",
           "1", "D-101", "2", "NUMBER", "70", "0", "73", "12", "72", "1", "74", "2", "11",
           "12", "21", "4",
           "0", "ATTRIB", "10", "50", "20", "50", "1", "SECRET", "2", "HIDDEN", "70", "9",
           "0", "SEQEND", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(Door(), entities)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfLine, kDxfText, kDxfLine}));
  EXPECT_EQ(state->entityCapacity, 3);  // the count pass passes over the invisible one
  const DxfTextData& t = TextOf(e, 1);
  EXPECT_STREQ(t.text, "D-101");
  ExpectXY(t.firstPoint, 12, 3);
  ExpectXY(t.secondPoint, 12, 4);
  EXPECT_EQ(t.height, 2.5);
  EXPECT_EQ(t.rotation, 90.0);
  EXPECT_EQ(t.hJustify, 1);
  EXPECT_EQ(t.vJustify, 2);  // from 74; an attribute's 73 is its field length
  EXPECT_EQ(t.colour, 0x0000FF);
  // The extents hold the visible attribute but not the invisible one at (50, 50).
  EXPECT_LT(state->extMax.x, 50);
}

TEST(Attributes, EmbeddedObjectsAndAttributesInsideBlocks) {
  // An attribute with an embedded MTEXT (from 101 on) keeps its own groups. Inside block
  // SIGN, a door's attribute stands in SIGN's space and is placed with it.
  // clang-format off
  std::string sign =
      Block("SIGN", 0, 0,
            Dxf({"0", "INSERT", "2", "DOOR", "66", "1", "0", "ATTRIB", "10", "1", "20", "1",
                 "1", "IN", "70", "0", "101", "Embedded Object", "10", "99", "20", "99", "1",
                 "NOT THIS", "70", "1", "0", "SEQEND"}));
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(Door() + sign, Dxf({"0", "INSERT", "2", "SIGN", "10",
                                                                 "100", "20", "0"}))),
            1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 2);
  EXPECT_STREQ(TextOf(e, 1).text, "IN");
  ExpectXY(TextOf(e, 1).firstPoint, 101, 1);
}

TEST(Leaders, APolylineThroughTheVerticesAndItsArrow) {
  // Three vertices, in a block moved by (100, 0); the hook is not drawn. The arrow head
  // (group 71 = 1) follows each polyline with vertices, of the default size (STANDARD is
  // not in the drawing, nor $DIMASZ in its header).
  // clang-format off
  std::string leader = Dxf({"0", "LEADER", "8", "0", "62", "3", "3", "STANDARD", "71", "1",
                            "72", "0", "76", "3", "10", "0", "20", "0", "30", "0", "10", "5",
                            "20", "5", "30", "0", "10", "9", "20", "5", "30", "1", "210", "0",
                            "220", "0", "230", "1", "211", "1", "221", "0", "231", "0"});
  // clang-format on
  std::string bare = Dxf({"0", "LEADER", "76", "0"});
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(),
                  Drawing(Block("L", 0, 0, leader),
                          leader + bare + Dxf({"0", "INSERT", "2", "L", "10", "100", "20", "0"}))),
      1);
  Entities e(state.get());
  ASSERT_EQ(e.kinds(),
            (std::vector<int>{kDxfPolyline, kDxfSolid, kDxfPolyline, kDxfPolyline, kDxfSolid}));
  EXPECT_EQ(state->entityCapacity, 5);
  const DxfPolylineHead& head = HeadOf(e, 0);
  EXPECT_EQ(head.vertexCount, 3);
  EXPECT_EQ(head.flags, 0);  // open
  EXPECT_EQ(head.colour, 0x00FF00);
  EXPECT_EQ(+e.at(0).attachSize, 4 * 92);
  ExpectXY(VertexAt(e, 0, 1), 5, 5);
  EXPECT_EQ(VertexAt(e, 0, 2).z, 1.0);
  EXPECT_EQ(HeadOf(e, 2).vertexCount, 0);
  ExpectXY(VertexAt(e, 3, 2), 109, 5);
  // The arrow: its tip on the first vertex, 0.18 long towards (5, 5), a third as wide.
  const double s = 0.18 / std::sqrt(2.0);
  const size_t corners = offsetof(DxfSolidPayload, corners);
  EXPECT_EQ(+e.at(1).payload.solid.pointCount, 3);
  EXPECT_EQ(+e.at(1).payload.solid.colour, 0x00FF00u);
  ExpectXY(e.point(1, corners), 0, 0);
  ExpectXY(e.point(1, corners + sizeof(Pnt3d)), s - s / 6, s + s / 6);
  ExpectXY(e.point(1, corners + 2 * sizeof(Pnt3d)), s + s / 6, s - s / 6);
  ExpectXY(e.point(4, corners), 100, 0);
}

// The arrow's length: the LEADER's own DSTYLE override, else its dimension style's DIMASZ
// times DIMSCALE, else the header's; none when group 71 says so or no second vertex
// stands apart from the first. The count pass knows each.
TEST(Leaders, TheArrowSizeFromOverrideStyleOrHeader) {
  const std::string tables =
      Dxf({"0",  "SECTION", "2",  "HEADER", "9", "$DIMASZ",  "40", "1.5",      "0",  "ENDSEC",
           "0",  "SECTION", "2",  "TABLES", "0", "TABLE",    "2",  "DIMSTYLE", "0",  "DIMSTYLE",
           "2",  "BIG",     "41", "2.5",    "0", "DIMSTYLE", "2",  "SCALED",   "40", "2",
           "41", "0.5",     "0",  "ENDTAB", "0", "ENDSEC"});
  auto leader = [](const std::vector<const char*>& extra) {
    std::string s =
        Dxf({"0", "LEADER", "10", "0", "20", "0", "10", "0", "20", "0", "10", "10", "20", "0"});
    for (const char* line : extra) s += std::string(line) + "\n";
    return s;
  };
  struct Case {
    const char* name;
    std::string entity;
    double length;  // 0: no arrow
  } cases[] = {
      {"the style's DIMASZ", leader({"3", "BIG"}), 2.5},
      {"the style's DIMASZ times its DIMSCALE", leader({"3", "SCALED"}), 1.0},
      {"the header's $DIMASZ for a style not in the table", leader({"3", "NONE"}), 1.5},
      {"the LEADER's own override",
       leader({"3", "BIG", "1001", "ACAD", "1000", "DSTYLE", "1002", "{", "1070", "41", "1040", "4",
               "1070", "40", "1040", "0.5", "1002", "}"}),
       2.0},
      {"another application's data is not an override",
       leader({"3", "BIG", "1001", "OTHER", "1000", "DSTYLE", "1002", "{", "1070", "41", "1040",
               "4", "1002", "}"}),
       2.5},
      {"group 71 = 0: no arrow", leader({"3", "BIG", "71", "0"}), 0},
      {"one vertex: no arrow", Dxf({"0", "LEADER", "10", "3", "20", "4"}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), tables + Dxf({"0", "SECTION", "2", "ENTITIES"}) + c.entity +
                                           Dxf({"0", "ENDSEC", "0", "EOF"})),
              1);
    Entities e(state.get());
    EXPECT_EQ(state->entityCapacity, e.count());
    ASSERT_EQ(e.count(), c.length > 0 ? 2 : 1);
    if (c.length == 0) continue;
    const size_t corners = offsetof(DxfSolidPayload, corners);
    const Pnt3d tip = e.point(1, corners);
    const Pnt3d a = e.point(1, corners + sizeof(Pnt3d));
    const Pnt3d b = e.point(1, corners + 2 * sizeof(Pnt3d));
    ExpectXY(tip, 0, 0);
    EXPECT_NEAR((a.x + b.x) / 2, c.length, 1e-12) << "towards the third vertex";
    EXPECT_NEAR(a.y - b.y, c.length / 3, 1e-12);
  }
}

TEST(Dimensions, TheBlockIsDrawnWhereItStands) {
  // *D1 holds the dimension's lines and text in drawing coordinates; its base point does
  // not move them. Inside a block moved by (0, 100), they move with it.
  // clang-format off
  std::string d1 = Block("*D1", 7, 7,
                         Dxf({"0", "LINE", "10", "0", "20", "5", "11", "10", "21", "5", "0",
                              "TEXT", "10", "4", "20", "6", "1", "10"}));
  // clang-format on
  // clang-format off
  std::string dimension =
      Dxf({"0", "DIMENSION", "8", "0", "2", "*D1", "10", "10", "20", "5", "13", "0", "23",
           "0", "14", "10", "24", "0", "70", "32", "1", ""});
  // clang-format on
  std::string missing = Dxf({"0", "DIMENSION", "2", "*D9", "70", "32"});
  std::string tooLong = "0\nDIMENSION\n2\n" + std::string(40, 'D') + "\n";
  std::string entities =
      dimension + missing + tooLong +
      Dxf({"0", "POINT", "10", "1", "20", "2", "0", "INSERT", "2", "HOLD", "10", "0", "20", "100"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(d1 + Block("HOLD", 0, 0, dimension), entities)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfLine, kDxfText, kDxfPoint, kDxfLine, kDxfText}));
  EXPECT_EQ(state->entityCapacity, 5);
  ExpectXY(e.lineStart(0), 0, 5);
  ExpectXY(e.lineEnd(0), 10, 5);
  ExpectXY(e.point(2, offsetof(DxfPointPayload, position)), 1, 2);
  ExpectXY(e.lineStart(3), 0, 105);
  ExpectXY(TextOf(e, 4).firstPoint, 4, 106);
}

TEST(Dimensions, ArcAndLargeRadialDimensionsDrawTheirBlocks) {
  std::string d1 = Block("*D1", 0, 0, Dxf({"0", "ARC", "10", "0", "20", "0", "40", "5"}));
  std::string entities =
      Dxf({"0", "ARC_DIMENSION", "2", "*D1", "70", "37", "100", "AcDbArcDimension", "0",
           "LARGE_RADIAL_DIMENSION", "2", "*D1", "0", "ARC_DIMENSION", "2", "*D9"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(d1, entities)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfArc, kDxfArc}));
}

TEST(AttributeDefinitions, TheTagAtTopLevelNothingInBlocks) {
  // An ATTDEF of its own is drawn as its tag, where a TEXT of its groups would be; in a
  // block it only describes the attributes of the block's INSERTs.
  // clang-format off
  std::string attdef =
      Dxf({"0", "ATTDEF", "8", "0", "62", "2", "10", "3", "20", "4", "40", "1.5", "1", "DEFAULT",
           "100", "AcDbAttributeDefinition", "3", "Which door?", "2", "DOOR_NO", "70", "1", "74",
           "2", "72", "1", "11", "5", "21", "4", "101", "Embedded Object", "2", "NOT_THIS"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(), Drawing(Door() + Block("TAGGED", 0, 0, attdef),
                                       attdef + Dxf({"0", "INSERT", "2", "TAGGED", "10", "50"}))),
      1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfText}));
  EXPECT_EQ(state->entityCapacity, 1);
  const DxfTextData& t = TextOf(e, 0);
  EXPECT_STREQ(t.text, "DOOR_NO");  // the invisible flag (70 = 1) hides attributes only
  EXPECT_EQ(t.colour, 0x00FFFF);
  EXPECT_EQ(t.height, 1.5);
  EXPECT_EQ(t.hJustify, 1);
  EXPECT_EQ(t.vJustify, 2);
  ExpectXY(t.secondPoint, 5, 4);
}

TEST(Tables, TheBlockIsPlacedAtTheInsertionPoint) {
  // *T1 holds the cells' lines and texts from the table's top left corner; BYBLOCK takes
  // the table's colour. Group 2 and 10 after the AcDbTable marker are the cells'.
  // clang-format off
  std::string t1 = Block("*T1", 0, 0,
                         Dxf({"0", "LINE", "62", "0", "10", "0", "20", "0", "11", "4", "21",
                              "0", "0", "TEXT", "10", "1", "20", "-1", "1", "A1"}));
  std::string table =
      Dxf({"0", "ACAD_TABLE", "8", "0", "62", "3", "100", "AcDbBlockReference", "2", "*T1",
           "10", "10", "20", "5", "30", "0", "100", "AcDbTable", "280", "0", "11", "1", "21",
           "0", "2", "*T9", "10", "99", "20", "99"});
  std::string turned =
      Dxf({"0", "ACAD_TABLE", "2", "*T1", "10", "0", "20", "0", "100", "AcDbTable", "11",
           "0", "21", "1"});
  // clang-format on
  std::string missing = Dxf({"0", "ACAD_TABLE", "2", "*T2", "10", "1", "20", "1"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(t1, table + turned + missing)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfLine, kDxfText, kDxfLine, kDxfText}));
  EXPECT_EQ(state->entityCapacity, 4);
  ExpectXY(e.lineStart(0), 10, 5);
  ExpectXY(e.lineEnd(0), 14, 5);
  EXPECT_EQ(+e.at(0).payload.line.colour, 0x00FF00u);
  ExpectXY(TextOf(e, 1).firstPoint, 11, 4);
  ExpectXY(e.lineEnd(2), 0, 4);  // along (0, 1)
}

}  // namespace
