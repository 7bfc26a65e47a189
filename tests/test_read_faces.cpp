// 3DFACE and SOLID: four corners, a triangle when the fourth repeats the third in x and y.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/EntityReading.h"

namespace {

// Reads corner i, counted from 0, of a 3DFACE record by its byte offset in the payload. Nothing
// checks i, so callers must stay within 0 to 3.
Pnt3d Corner(const DxfEntity& e, int i) {
  return PointAt(e, offsetof(Dxf3DFacePayload, corners) + sizeof(Pnt3d) * i);
}

struct CornerCase {
  const char* name;
  const char* kind;
  // Group codes and values in turn. The list does not own its elements: they live as long as the
  // cases array, so a copy of a case must not outlive it.
  std::initializer_list<const char*> groups;
  int32_t pointCount;
  double minX, minY, maxX, maxY;
};

TEST(ReadFaces, TriangleOrQuadrilateral) {
  // With three corners given, the absent fourth is (0, 0). It differs from the third at (4, 3), so
  // the count is 4 and the minimum falls from (1, 1) to (0, 0).
  const CornerCase cases[] = {
      {"3DFACE, fourth on third",
       "3DFACE",
       {"10", "0", "20", "0", "11", "4", "21", "0", "12", "4", "22", "3", "13", "4", "23", "3"},
       // clang-format off
       3, 0, 0, 4, 3},
      {"3DFACE, fourth differs only in z", "3DFACE",
       {"10", "1", "20", "1", "11", "4", "21", "1", "12", "4", "22", "3", "32", "1", "13", "4",
        "23", "3", "33", "9"},
       3, 1, 1, 4, 3},
      {"3DFACE, three corners given: the origin is the fourth", "3DFACE",
       {"10", "1", "20", "1", "11", "4", "21", "1", "12", "4", "22", "3"}, 4, 0, 0, 4, 3},
      {"SOLID, three corners given", "SOLID",
       {"10", "1", "20", "1", "11", "4", "21", "1", "12", "4", "22", "3"}, 4, 0, 0, 4, 3},
      {"SOLID, quadrilateral", "SOLID",
       // clang-format on
       {"10", "1", "20", "1", "11", "5", "21", "1", "12", "1", "22", "3", "13", "5", "23", "3"},
       4,
       1,
       1,
       5,
       3},
      {"SOLID, triangle: the fourth corner stays out of the extents",
       "SOLID",
       {"10", "1", "20", "1", "11", "5", "21", "1", "12", "2", "22", "3", "13", "2", "23", "3"},
       3,
       1,
       1,
       5,
       3},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Dxf({"0", c.kind});
    for (const char* g : c.groups) text += std::string(g) + "\n";
    // The next group 0 ends the entity's groups.
    text += Dxf({"0", "ENDSEC"});
    EntityReading r(text);
    // An ASSERT, since without a record the checks below have nothing to read. A failure also
    // skips the remaining cases.
    ASSERT_EQ(r.Read(std::strcmp(c.kind, "SOLID") == 0 ? ReadSolid : Read3DFace), 1);
    DxfEntity e = r.Record(0);
    // The unary plus passes a value, as EXPECT_EQ would otherwise bind a reference to the payload
    // field itself.
    EXPECT_EQ(+e.payload.face.pointCount, c.pointCount);  // same offset in both payloads
    EXPECT_EQ(r.state()->extMin.x, c.minX);
    EXPECT_EQ(r.state()->extMin.y, c.minY);
    EXPECT_EQ(r.state()->extMax.x, c.maxX);
    EXPECT_EQ(r.state()->extMax.y, c.maxY);
    EXPECT_EQ(r.LocksLeft(), 0);
  }
}

TEST(Read3DFace, FieldsAndGroupsItDoesNotTake) {
  // clang-format off
  EntityReading r(Dxf({"0", "3DFACE", "70", "15", "39", "5", "6", "HIDDEN", "8", "L", "10", "1",
                       "20", "2", "30", "3", "13", "7", "23", "8", "33", "9", "0", "ENDSEC"}),
                  1, {{"L", 2, 4}});
  // clang-format on
  ASSERT_EQ(r.Read(Read3DFace), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxf3DFace);
  EXPECT_EQ(+e.payload.face.edgeFlags, 15);
  EXPECT_EQ(+e.payload.face.lineType, 19);
  // No group 62 is given, so the colour comes from layer L: colour 2 is yellow, stored with red in
  // the lowest byte.
  EXPECT_EQ(+e.payload.face.colour, 0x00FFFFu);
  EXPECT_EQ(Corner(e, 0).z, 3.0);
  // Corner i takes groups 10 + i, 20 + i and 30 + i, so 13, 23 and 33 fill the last one.
  EXPECT_EQ(Corner(e, 3).x, 7.0);
  EXPECT_EQ(Corner(e, 3).z, 9.0);
}

TEST(ReadSolid, NoZNoLineTypeAndLayerColourOnly) {
  // clang-format off
  EntityReading r(Dxf({"0", "SOLID", "6", "HIDDEN", "8", "L", "39", "2", "10", "1", "20", "2",
                       "30", "3", "31", "3", "32", "3", "33", "3", "11", "4", "0", "ENDSEC"}),
                  1, {{"L", 2, 4}});
  // clang-format on
  ASSERT_EQ(r.Read(ReadSolid), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfSolid);
  EXPECT_EQ(+e.payload.solid.colour, 0x00FFFFu);
  EXPECT_EQ(+e.payload.solid.thickness, 2.0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Groups 30 to 33 all give 3, so a z taken from any of them would show.
    EXPECT_EQ(PointAt(e, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d) * i).z, 0.0);
  }
}

TEST(ReadFaces, AllFourCornersPlacedTheTriangleTestAsRead) {
  // Corner 4 repeats corner 3 as read: a triangle, and its fourth corner is placed too.
  const DxfInsert insert = MakeInsert(0, 0, 10, 0, 1, 1, 90);
  // clang-format off
  EntityReading r(Dxf({"0", "3DFACE", "10", "1", "20", "0", "11", "2", "21", "0", "12", "2",
                       "22", "1", "13", "2", "23", "1", "0", "ENDSEC"}));
  // clang-format on
  ASSERT_EQ(r.Read(Read3DFace, &insert), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.payload.face.pointCount, 3);
  // Turned by 90 degrees and moved by 10 in x, (x, y) becomes (10 - y, x): (2, 1) lands on (9, 2).
  const double want[4][2] = {{10, 1}, {10, 2}, {9, 2}, {9, 2}};
  // Runs to 4 and not to pointCount, which is 3 here.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Corner(e, i).x, want[i][0]);
    EXPECT_EQ(Corner(e, i).y, want[i][1]);
  }
}

// Plain floating-point equality without a tolerance: 0.0 equals -0.0, a difference of 1e-15
// counts, and NaN does not equal itself. Comparing bytes would get the zeros and the NaN wrong.
TEST(SameXY, ExactInXAndYWhateverZ) {
  const struct {
    Pnt3d p, q;
    int same;
  } cases[] = {
      // clang-format off
      {{1, 2, 3}, {1, 2, -3}, 1},
      {{0.0, 0, 0}, {-0.0, 0, 0}, 1},
      {{1, 2, 0}, {1 + 1e-15, 2, 0}, 0},
      {{1, 2, 0}, {1, 2.5, 0}, 0},
      // clang-format on
      {{NAN, 0, 0}, {NAN, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameXY(&c.p, &c.q), c.same) << c.p.x << "," << c.p.y;
  }
}

}  // namespace
