// MULTILEADER, MLINE and HELIX: entities of several parts drawn with the records the image
// has, counted as read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/DrawingRecords.h"

namespace {

const DxfPolylineHead& HeadOf(const Entities& e, int i) {
  return *static_cast<const DxfPolylineHead*>(e.at(i).attachData);
}

Pnt3d VertexAt(const Entities& e, int i, int v) {
  const auto* bytes = static_cast<const unsigned char*>(e.at(i).attachData);
  return reinterpret_cast<const DxfVertex*>(bytes + kDxfPolyRecordSize * (v + 1))->position;
}

const DxfTextData& TextOf(const Entities& e, int i) {
  return *static_cast<const DxfTextData*>(e.at(i).attachData);
}

// A MULTILEADER of two lines to one leader whose landing runs right from (10, 5) to the
// text at (11, 5.5), arrows 1 long; `content` and `after` say more.
std::string Mleader(const std::string& content, const std::string& after) {
  // clang-format off
  return Dxf({"0", "MULTILEADER", "8", "0", "62", "3", "100", "AcDbMLeader", "270", "2",
              "300", "CONTEXT_DATA{", "40", "1", "10", "11", "20", "5", "30", "0", "41", "0.5",
              "140", "1", "145", "0.1"}) +
         content +
         Dxf({"302", "LEADER{", "290", "1", "291", "1", "10", "10", "20", "5", "30", "0", "11",
              "1", "21", "0", "31", "0", "90", "0", "40", "1",
              "304", "LEADER_LINE{", "10", "0", "20", "0", "30", "0", "10", "5", "20", "0", "30",
              "0", "91", "0", "305", "}",
              "304", "LEADER_LINE{", "10", "0", "20", "10", "30", "0", "91", "1", "305", "}",
              "271", "0", "303", "}", "301", "}", "340", "D8", "90", "0"}) +
         after;
  // clang-format on
}

const std::string kText =
    Dxf({"290", "1",   "304", "ONE\\PTWO",   "11",  "0", "21",  "0", "31",  "1", "12", "11",
         "22",  "5.5", "32",  "0",           "13",  "1", "23",  "0", "33",  "0", "43", "0",
         "45",  "1",   "90",  "-1023410175", "171", "1", "172", "1", "296", "0"});

TEST(Multileaders, TextLeaderLinesAndArrows) {
  // The text in red (a raw palette colour), the lines in the entity's green (BYBLOCK).
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(),
                        Drawing(Block("M", 0, 0, Mleader(kText, Dxf({"170", "1", "291", "1"}))),
                                Mleader(kText, Dxf({"170", "1", "291", "1", "91", "-1056964608"})) +
                                    Dxf({"0", "INSERT", "2", "M", "10", "100"}))),
            1);
  Entities e(state.get());
  const std::vector<int> one = {kDxfText,     kDxfText,  kDxfSolid,
                                kDxfPolyline, kDxfSolid, kDxfPolyline};
  std::vector<int> both = one;
  both.insert(both.end(), one.begin(), one.end());
  EXPECT_EQ(e.kinds(), both);
  EXPECT_EQ(state->entityCapacity, 12);
  EXPECT_STREQ(TextOf(e, 0).text, "ONE");
  ExpectXY(TextOf(e, 0).secondPoint, 11, 5.5);
  EXPECT_EQ(TextOf(e, 0).height, 0.5);
  EXPECT_EQ(TextOf(e, 0).colour, 0x0000FF);
  EXPECT_STREQ(TextOf(e, 1).text, "TWO");
  // The arrow: its tip at the first vertex, its base one unit along the line, a third of a
  // unit wide; the line starts at its base, runs to the leader's last point and along the
  // dogleg.
  const Pnt3d tip = e.point(2, offsetof(DxfSolidPayload, corners));
  ExpectXY(tip, 0, 0);
  ExpectXY(e.point(2, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d)), 1, 1.0 / 6);
  EXPECT_EQ(+e.at(2).payload.solid.colour, 0x00FF00u);
  EXPECT_EQ(HeadOf(e, 3).vertexCount, 4);
  ExpectXY(VertexAt(e, 3, 0), 1, 0);
  ExpectXY(VertexAt(e, 3, 1), 5, 0);
  ExpectXY(VertexAt(e, 3, 2), 10, 5);
  ExpectXY(VertexAt(e, 3, 3), 11, 5);
  EXPECT_EQ(HeadOf(e, 5).vertexCount, 3);
  ExpectXY(VertexAt(e, 9, 3), 111, 5);
}

TEST(Multileaders, InvisibleOrCurvedLeadersAndBlockContent) {
  // Leaders of type 0 are not drawn; a spline leader is a curve through its points; block
  // content is its block by its block record's handle, at 15 turned by 46 (radians).
  // clang-format off
  std::string block = Dxf({"290", "0", "296", "1", "341", "1F3", "14", "0", "24", "0", "34", "1",
                           "15", "20", "25", "0", "35", "0", "16", "2", "26", "2", "36", "1",
                           "46", "1.5707963267948966", "93", "-1056964608"});
  std::string blocks = Dxf({"0", "BLOCK", "5", "1F4", "330", "1F3", "100", "AcDbEntity", "8",
                            "0", "2", "TAG", "70", "0", "10", "0", "20", "0", "30", "0",
                            "0", "LINE", "62", "0", "10", "0", "20", "0", "11", "1", "21", "0",
                            "0", "ENDBLK"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(blocks, Mleader(kText, Dxf({"170", "0"})) +
                                                         Mleader(block, Dxf({"170", "2"})))),
            1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfText, kDxfText, kDxfSolid, kDxfPolyline, kDxfSolid,
                                         kDxfPolyline, kDxfLine}));
  EXPECT_EQ(state->entityCapacity, 7);
  EXPECT_GT(HeadOf(e, 3).vertexCount, 4);  // a curve through four points
  ExpectXY(VertexAt(e, 3, HeadOf(e, 3).vertexCount - 1), 11, 5);
  ExpectXY(e.lineStart(6), 20, 0);
  ExpectXY(e.lineEnd(6), 20, 2);  // one unit of the block, scaled by 2, turned a quarter
  EXPECT_EQ(+e.at(6).payload.line.colour, 0x00FF00u);  // BYBLOCK: the MULTILEADER's
}

// A style of two elements, the first red, the second BYLAYER, in the OBJECTS section.
const std::string kStyles =
    Dxf({"0",  "SECTION",    "2",  "OBJECTS", "0",  "DICTIONARY", "3",  "ACAD_MLINESTYLE",
         "0",  "MLINESTYLE", "2",  "TWO",     "70", "0",          "3",  "",
         "62", "256",        "51", "90",      "52", "90",         "71", "2",
         "49", "1",          "62", "1",       "6",  "BYLAYER",    "49", "-1",
         "62", "256",        "6",  "DASHED",  "0",  "ENDSEC"});

// An MLINE of `style` along (0, 0), (10, 0), (10, 10), its elements 1 to each side.
std::string Mline(const char* style, const char* flags) {
  // clang-format off
  std::string m = Dxf({"0", "MLINE", "8", "0", "62", "5", "2", style, "40", "2", "70", "1", "71",
                       flags, "72", "3", "73", "2", "10", "0", "20", "0", "30", "0"});
  const char* vertices[3][6] = {{"0", "0", "1", "0", "0", "1"},
                                {"10", "0", "0", "1", "-0.7071067811865476", "0.7071067811865476"},
                                {"10", "10", "0", "1", "-1", "0"}};
  const char* offsets[3][2] = {{"1", "-1"}, {"1.4142135623730951", "-1.4142135623730951"},
                               {"1", "-1"}};
  // clang-format on
  for (int i = 0; i < 3; ++i) {
    const char** v = vertices[i];
    m += Dxf({"11", v[0], "21", v[1], "31", "0", "12", v[2], "22", v[3], "32", "0", "13", v[4],
              "23", v[5], "33", "0"});
    for (int k = 0; k < 2; ++k) m += Dxf({"74", "2", "41", offsets[i][k], "41", "0", "75", "0"});
  }
  return m;
}

TEST(Mlines, ALineAnElementAlongTheMiters) {
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", Mline("TWO", "1") + Mline("NONE", "3")) +
                                         kStyles.substr(kStyles.find("0\nSECTION"))),
            1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), std::vector<int>(4, kDxfPolyline));
  ASSERT_EQ(HeadOf(e, 0).vertexCount, 3);
  ExpectXY(VertexAt(e, 0, 0), 0, 1);
  ExpectXY(VertexAt(e, 0, 1), 9, 1);
  ExpectXY(VertexAt(e, 0, 2), 9, 10);
  ExpectXY(VertexAt(e, 1, 1), 11, -1);
  EXPECT_EQ(HeadOf(e, 0).flags, 0);
  EXPECT_EQ(HeadOf(e, 0).colour, 0x0000FF);  // the style's red
  EXPECT_EQ(HeadOf(e, 1).colour, 0);         // BYLAYER: layer 0 is not in the table
  EXPECT_EQ(HeadOf(e, 1).lineType, GetDxfLineTypeNo("DASHED"));
  // Without its style, the MLINE's own blue; closed by flag 2.
  EXPECT_EQ(HeadOf(e, 2).colour, 0xFF0000);
  EXPECT_EQ(HeadOf(e, 2).flags, 1);
}

TEST(Helixes, TheSplineTheyCarry) {
  // A cubic spline of four control points; the helix's own groups after its subclass
  // marker (an axis point at (9, 9)) are not the spline's.
  // clang-format off
  std::string helix = Dxf({"0", "HELIX", "8", "0", "100", "AcDbEntity", "100", "AcDbSpline",
                           "70", "0", "71", "3", "72", "8", "73", "4",
                           "40", "0", "40", "0", "40", "0", "40", "0",
                           "40", "1", "40", "1", "40", "1", "40", "1",
                           "10", "0", "20", "0", "30", "0", "10", "1", "20", "2", "30", "0",
                           "10", "2", "20", "2", "30", "1", "10", "3", "20", "0", "30", "1",
                           "100", "AcDbHelix", "90", "33", "91", "29", "10", "9", "20", "9",
                           "30", "0", "11", "3", "21", "0", "40", "3", "41", "2"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", helix)), 1);
  Entities e(state.get());
  EXPECT_EQ(e.kinds(), (std::vector<int>{kDxfPolyline}));
  const int n = HeadOf(e, 0).vertexCount;
  ASSERT_GT(n, 4);
  ExpectXY(VertexAt(e, 0, 0), 0, 0);
  ExpectXY(VertexAt(e, 0, n - 1), 3, 0);
  EXPECT_NEAR(VertexAt(e, 0, n / 2).y, 1.5, 0.05);
  EXPECT_LT(state->extMax.x, 9);
}

}  // namespace
