// CIRCLE: centre, radius, and the bounding square in the extents.
#include <gtest/gtest.h>

#include "tests/support/EntityReading.h"

namespace {

TEST(ReadCircle, FieldsAndExtents) {
  // clang-format off
  EntityReading r(Dxf({"0", "CIRCLE", "10", "2", "20", "3", "30", "9", "40", "1", "39", "4",
                       "6", "CENTER", "62", "3", "0", "EOF"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadCircle), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfCircle);
  EXPECT_EQ(+e.payload.circle.radius, 1.0);
  EXPECT_EQ(+e.payload.circle.thickness, 4.0);
  EXPECT_EQ(+e.payload.circle.lineType, 4);
  EXPECT_EQ(+e.payload.circle.colour, 0x00FF00u);
  Pnt3d c = PointAt(e, offsetof(DxfCirclePayload, center));
  EXPECT_EQ(c.x, 2.0);
  EXPECT_EQ(c.y, 3.0);
  EXPECT_EQ(c.z, 9.0);
  // The extents are the centre plus and minus the radius: 2 - 1 and 2 + 1 in x, 3 - 1 and 3 + 1 in
  // y.
  EXPECT_EQ(r.state()->extMin.x, 1.0);
  EXPECT_EQ(r.state()->extMin.y, 2.0);
  EXPECT_EQ(r.state()->extMax.x, 3.0);
  EXPECT_EQ(r.state()->extMax.y, 4.0);
  EXPECT_EQ(r.LocksLeft(), 0);
}

// The block's base point is subtracted first, then come scale, turn and move. In the second case
// (2, 3) is scaled to (4, 6), turned by 90 to (-6, 4) and moved by 10 to (4, 4). A scale of -3
// mirrors the centre but leaves a radius of 3.
TEST(ReadCircle, RadiusScaledWithItsBlock) {
  const struct {
    const char* name;
    DxfInsert insert;
    double x, y, radius;
  } cases[] = {
      {"scale 2", MakeInsert(0, 0, 0, 0, 2, 2, 0), 4, 6, 2},
      {"scale 2, turned and moved", MakeInsert(0, 0, 10, 0, 2, 2, 90), 4, 4, 2},
      {"mirrored", MakeInsert(0, 0, 0, 0, -3, 3, 0), -6, 9, 3},
      {"moved only", MakeInsert(1, 1, 0, 0, 1, 1, 0), 1, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntityReading r(Dxf({"0", "CIRCLE", "10", "2", "20", "3", "40", "1", "0", "ENDSEC"}));
    ASSERT_EQ(r.Read(ReadCircle, &c.insert), 1);
    DxfEntity e = r.Record(0);
    Pnt3d center = PointAt(e, offsetof(DxfCirclePayload, center));
    EXPECT_NEAR(center.x, c.x, 1e-12);
    EXPECT_NEAR(center.y, c.y, 1e-12);
    EXPECT_DOUBLE_EQ(+e.payload.circle.radius, c.radius);
    // The extents must enclose the circle as placed, with the scaled radius around the moved
    // centre, not the circle as read.
    EXPECT_NEAR(r.state()->extMax.x, c.x + c.radius, 1e-12);
    EXPECT_NEAR(r.state()->extMin.y, c.y - c.radius, 1e-12);
  }
}

}  // namespace
