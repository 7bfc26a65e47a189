// POINT: a position, an angle, a thickness and a colour; no line type.
#include <gtest/gtest.h>

#include "tests/support/EntityReading.h"

namespace {

TEST(ReadPoint, FieldsAndNoLineType) {
  // clang-format off
  EntityReading r(Dxf({"0", "POINT", "6", "DASHED", "8", "WALLS", "10", "4", "20", "-2", "30",
                       "1", "39", "0.5", "50", "15", "0", "ENDSEC"}),
                  // clang-format on
                  1, {{"WALLS", 5, 10}});
  ASSERT_EQ(r.Read(ReadPoint), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfPoint);
  EXPECT_EQ(+e.payload.point.colour, 0xFF0000u);
  EXPECT_EQ(+e.payload.point.thickness, 0.5);
  EXPECT_EQ(+e.payload.point.angle, 15.0);
  Pnt3d p = PointAt(e, offsetof(DxfPointPayload, position));
  EXPECT_EQ(p.x, 4.0);
  EXPECT_EQ(p.y, -2.0);
  EXPECT_EQ(p.z, 1.0);
  // A POINT has no line type: nothing is stored behind its payload.
  const unsigned char zero[kDxfPayloadSize - sizeof(DxfPointPayload)] = {};
  EXPECT_EQ(std::memcmp(e.payload.bytes + sizeof(DxfPointPayload), zero, sizeof zero), 0);
  EXPECT_EQ(r.state()->extMin.x, 4.0);
  EXPECT_EQ(r.state()->extMax.y, -2.0);
  EXPECT_STREQ(r.group().value, "ENDSEC");
  EXPECT_EQ(r.LocksLeft(), 0);
}

TEST(ReadPoint, PlacedWithItsAngleTurned) {
  const DxfInsert insert = MakeInsert(0, 0, 10, 0, 2, 2, 90);
  EntityReading r(Dxf({"0", "POINT", "10", "1", "20", "0", "50", "15", "0", "ENDSEC"}));
  ASSERT_EQ(r.Read(ReadPoint, &insert), 1);
  DxfEntity e = r.Record(0);
  Pnt3d p = PointAt(e, offsetof(DxfPointPayload, position));
  EXPECT_EQ(p.x, 10.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_DOUBLE_EQ(+e.payload.point.angle, 105.0);
}

}  // namespace
