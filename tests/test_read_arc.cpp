// ARC and the rectangle of its sampled points.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/EntityReading.h"

namespace {

double Sin(double degrees) { return std::sin(degrees * M_PI / 180.0); }
double Cos(double degrees) { return std::cos(degrees * M_PI / 180.0); }

TEST(GetArcBounds, SamplesWholeDegreesFromTheStart) {
  const struct {
    const char* name;
    double start, end;
    double minX, minY, maxX, maxY;  // of an arc of radius 10 around (0, 0)
  } cases[] = {
      {"quarter: the top stays below 10", 0, 90, 10 * Cos(89), 0, 10, 10 * Sin(89)},
      {"across zero, 350 to 369", 350, 10, 10 * Cos(10), 10 * Sin(350), 10, 10 * Sin(369)},
      {"equal angles: one point", 45, 45, 10 * Cos(45), 10 * Sin(45), 10 * Cos(45), 10 * Sin(45)},
      {"angles beyond one turn: 90 to 270", 360 + 90, -90, -10, 10 * Sin(269), 10 * Cos(90), 10},
      {"not numbers: one point at 0", NAN, INFINITY, 10, 0, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pnt3d out[2];
    ASSERT_EQ(GetArcBounds(0, 0, 10, c.start, c.end, out), 1);
    EXPECT_NEAR(out[0].x, c.minX, 1e-12);
    EXPECT_NEAR(out[0].y, c.minY, 1e-12);
    EXPECT_NEAR(out[1].x, c.maxX, 1e-12);
    EXPECT_NEAR(out[1].y, c.maxY, 1e-12);
  }
}

TEST(ReadArc, FieldsExtentsAndFailedSamples) {
  const std::string text = Dxf({"0", "ARC", "10", "1", "20", "2", "40", "10", "50", "0", "51",
                                "90", "39", "2", "8", "L", "0", "ENDSEC"});
  EntityReading r(text, 1, {{"L", 1, 7}});
  ASSERT_EQ(r.Read(ReadArc), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfArc);
  EXPECT_EQ(+e.payload.arc.radius, 10.0);
  EXPECT_EQ(+e.payload.arc.startAngle, 0.0);
  EXPECT_EQ(+e.payload.arc.endAngle, 90.0);
  EXPECT_EQ(+e.payload.arc.thickness, 2.0);
  EXPECT_EQ(+e.payload.arc.colour, 0x0000FFu);
  EXPECT_EQ(+e.payload.arc.lineType, 7);
  EXPECT_NEAR(r.state()->extMin.x, 1 + 10 * Cos(89), 1e-12);
  EXPECT_EQ(r.state()->extMin.y, 2.0);
  EXPECT_EQ(r.state()->extMax.x, 11.0);
  EXPECT_NEAR(r.state()->extMax.y, 2 + 10 * Sin(89), 1e-12);
  EXPECT_EQ(r.LocksLeft(), 0);

  // The sample block cannot be allocated: error 3, the table unlocked.
  EntityReading failing(text, 1);
  GvzMemFailNth(kGvzMemAlloc, 1);
  EXPECT_EQ(failing.Read(ReadArc), 0);
  EXPECT_EQ(GetErrorStatus(), 3);
  EXPECT_EQ(failing.LocksLeft(), 0);
}

TEST(ReadArc, PlacedArcStillRunsCounterClockwise) {
  const struct {
    const char* name;
    DxfInsert insert;
    double cx, cy, radius, start, end;
  } cases[] = {
      {"moved: angles as read", MakeInsert(0, 0, 5, 5, 1, 1, 0), 5, 5, 1, 0, 90},
      {"quarter turn", MakeInsert(0, 0, 0, 0, 1, 1, 90), 0, 0, 1, 90, 180},
      {"scale 2", MakeInsert(0, 0, 0, 0, 2, 2, 0), 0, 0, 2, 0, 90},
      {"mirror in x", MakeInsert(0, 0, 0, 0, -1, 1, 0), 0, 0, 1, 90, 180},
      {"mirror in y", MakeInsert(0, 0, 0, 0, 1, -1, 0), 0, 0, 1, 270, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntityReading r(Dxf({"0", "ARC", "40", "1", "50", "0", "51", "90", "0", "ENDSEC"}));
    ASSERT_EQ(r.Read(ReadArc, &c.insert), 1);
    DxfEntity e = r.Record(0);
    Pnt3d center = PointAt(e, offsetof(DxfArcPayload, center));
    EXPECT_EQ(center.x, c.cx);
    EXPECT_EQ(center.y, c.cy);
    EXPECT_DOUBLE_EQ(+e.payload.arc.radius, c.radius);
    EXPECT_NEAR(+e.payload.arc.startAngle, c.start, 1e-9);
    EXPECT_NEAR(+e.payload.arc.endAngle, c.end, 1e-9);
  }
}

}  // namespace
