// ARC and the rectangle of its sampled points.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/PortableMaths.h"
#include "tests/support/EntityReading.h"

namespace {

// These go through radians and round on the way, Cos(90) being about 6e-17 and not 0, so
// expectations built from them are compared with a tolerance.
double Sin(double degrees) { return std::sin(degrees * M_PI / 180.0); }
double Cos(double degrees) { return std::cos(degrees * M_PI / 180.0); }

// Samples stand at start, start + 1 and so on, and the end itself is not one of them. From 0 to 90
// the last is at 89, so the top is 10 * sin(89), about 9.998. From 350 to 10 the end counts as 370
// and the last sample is at 369.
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

// The rectangle of every sample, taken one by one: what GetArcBounds must equal exactly.
void BoundsOfEverySample(double cx, double cy, double r, double start, double end, Pnt3d out[2]) {
  // Both angles are normalised in place before they are compared; an end that is then smaller than
  // the start lies one turn on, so 350 and 10 become 350 and 370.
  SetNormAngle(&start);
  SetNormAngle(&end);
  if (start > end) end += 360.0;
  // Adding 0.5 before the cut rounds the sweep to the nearest whole degree: 89.5 gives 90 samples,
  // the last 89 degrees past the start. A sweep of 0.25 gives 0, raised to 1 so that the start is
  // always sampled.
  int n = static_cast<int>(end - start + 0.5);
  if (n < 1) n = 1;
  // The inverted infinities are replaced by the first sample, and n >= 1 guarantees there is one.
  out[0] = Pnt3d{INFINITY, INFINITY, 0};
  out[1] = Pnt3d{-INFINITY, -INFINITY, 0};
  for (int i = 0; i < n; ++i) {
    double s;
    double c;
    // The exact comparison needs the portable maths here; Sin and Cos above could differ in the
    // last bits.
    GvzSinCosDegrees(start + i, &s, &c);
    double x = cx + r * c;
    double y = cy + r * s;
    // Minimum and maximum are taken from the points themselves, so a negative radius, which puts
    // each sample on the opposite side of the centre, needs no case of its own.
    out[0].x = std::fmin(out[0].x, x);
    out[0].y = std::fmin(out[0].y, y);
    out[1].x = std::fmax(out[1].x, x);
    out[1].y = std::fmax(out[1].y, y);
  }
}

TEST(GetArcBounds, EqualsTheRectangleOfEverySample) {
  // Angles on, next to and between the quadrant directions, fractions, both turns, and
  // negative radii.
  const double angles[] = {0,     0.25,  0.5, 1,     44.5,   89,     89.5,   90,  90.5,
                           135.3, 179.5, 180, 180.5, 269.99, 270,    270.01, 300, 359.4,
                           359.5, 359.9, 360, -0.5,  -90,    -179.5, 450.5,  721};
  // Every pair of angles is tried in both orders, and the centre lies off the origin so that the
  // rounding of the final addition is compared as well.
  for (double radius : {10.0, -3.5, 1e-3, 2.5e6}) {
    for (double start : angles) {
      for (double end : angles) {
        SCOPED_TRACE(testing::Message() << radius << " " << start << " " << end);
        Pnt3d got[2];
        Pnt3d want[2];
        ASSERT_EQ(GetArcBounds(7.25, -3.0, radius, start, end, got), 1);
        BoundsOfEverySample(7.25, -3.0, radius, start, end, want);
        EXPECT_EQ(got[0].x, want[0].x);
        EXPECT_EQ(got[0].y, want[0].y);
        EXPECT_EQ(got[1].x, want[1].x);
        EXPECT_EQ(got[1].y, want[1].y);
      }
    }
  }
}

TEST(ReadArc, FieldsAndExtents) {
  // clang-format off
  const std::string text = Dxf({"0", "ARC", "10", "1", "20", "2", "40", "10", "50", "0", "51",
                                "90", "39", "2", "8", "L", "0", "ENDSEC"});
  // clang-format on
  EntityReading r(text, 1, {{"L", 1, 7}});
  // The entity has neither group 62 nor group 6, so the colour and line type expected below come
  // from layer L.
  ASSERT_EQ(r.Read(ReadArc), 1);
  DxfEntity e = r.Record(0);
  // The unary plus hands the macro a copy of the value, so no reference is bound to the record's
  // field itself.
  EXPECT_EQ(+e.kind, kDxfArc);
  EXPECT_EQ(+e.payload.arc.radius, 10.0);
  EXPECT_EQ(+e.payload.arc.startAngle, 0.0);
  EXPECT_EQ(+e.payload.arc.endAngle, 90.0);
  EXPECT_EQ(+e.payload.arc.thickness, 2.0);
  EXPECT_EQ(+e.payload.arc.colour, 0x0000FFu);
  EXPECT_EQ(+e.payload.arc.lineType, 7);
  // The extents follow the sampled points: the leftmost is at 89 degrees, while the sample at 0
  // reaches the full 1 + 10 on the right.
  EXPECT_NEAR(r.state()->extMin.x, 1 + 10 * Cos(89), 1e-12);
  EXPECT_EQ(r.state()->extMin.y, 2.0);
  EXPECT_EQ(r.state()->extMax.x, 11.0);
  EXPECT_NEAR(r.state()->extMax.y, 2 + 10 * Sin(89), 1e-12);
  EXPECT_EQ(r.LocksLeft(), 0);
}

// A mirror reverses the direction of travel, so the two ends trade places to keep the arc
// counter-clockwise. Mirroring in x takes an angle t to 180 - t, so 0 to 90 becomes 90 to 180;
// mirroring in y takes it to -t, giving 270 to 0. The radius stays positive.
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
