// ARC and its exact bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/PortableMaths.h"
#include "tests/support/EntityReading.h"

namespace {

double Sin(double degrees) { return std::sin(degrees * M_PI / 180.0); }
double Cos(double degrees) { return std::cos(degrees * M_PI / 180.0); }

TEST(GetArcBounds, EndPointsAndTheAxisDirectionsWithinTheSweep) {
  const struct {
    const char* name;
    double start, end;
    double minX, minY, maxX, maxY;  // of an arc of radius 10 around (0, 0)
  } cases[] = {
      {"quarter: both ends exact", 0, 90, 0, 0, 10, 10},
      {"ends off the axes", 30, 60, 10 * Cos(60), 10 * Sin(30), 10 * Cos(30), 10 * Sin(60)},
      {"across zero, 350 to 10", 350, 10, 10 * Cos(10), 10 * Sin(350), 10, 10 * Sin(10)},
      {"over the top, 80 to 100", 80, 100, 10 * Cos(100), 10 * Sin(80), 10 * Cos(80), 10},
      {"angles beyond one turn: 90 to 270", 360 + 90, -90, -10, -10, 0, 10},
      {"equal angles: the whole circle", 45, 45, -10, -10, 10, 10},
      {"not numbers: both 0, the whole circle", NAN, INFINITY, -10, -10, 10, 10},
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

TEST(GetArcBounds, HoldsEveryPointOfTheArcAndNoMore) {
  // Against a dense walk along the arc: the bounds contain every point of it, and each
  // side is reached to within the walk's step.
  const double angles[] = {0,   0.5, 44.5,  89.5, 90,   90.5, 135.3, 180, 269.99,
                           270, 300, 359.5, 360,  -0.5, -90,  450.5, 721};
  for (double radius : {10.0, -3.5, 2.5e6}) {
    for (double start : angles) {
      for (double end : angles) {
        SCOPED_TRACE(testing::Message() << radius << " " << start << " " << end);
        Pnt3d got[2];
        ASSERT_EQ(GetArcBounds(7.25, -3.0, radius, start, end, got), 1);
        double s = start;
        double e = end;
        SetNormAngle(&s);
        SetNormAngle(&e);
        double span = e - s <= 0 ? e - s + 360 : e - s;
        double lo[2] = {INFINITY, INFINITY};
        double hi[2] = {-INFINITY, -INFINITY};
        const int steps = 4000;
        for (int k = 0; k <= steps; ++k) {
          double a = s + span * k / steps;
          double p[2] = {7.25 + radius * Cos(a), -3.0 + radius * Sin(a)};
          for (int axis = 0; axis < 2; ++axis) {
            lo[axis] = std::fmin(lo[axis], p[axis]);
            hi[axis] = std::fmax(hi[axis], p[axis]);
          }
        }
        double slack = std::fabs(radius) * 1e-6;
        EXPECT_LE(got[0].x, lo[0] + 1e-9 * std::fabs(radius));
        EXPECT_LE(got[0].y, lo[1] + 1e-9 * std::fabs(radius));
        EXPECT_GE(got[1].x, hi[0] - 1e-9 * std::fabs(radius));
        EXPECT_GE(got[1].y, hi[1] - 1e-9 * std::fabs(radius));
        EXPECT_GE(got[0].x, lo[0] - slack);
        EXPECT_GE(got[0].y, lo[1] - slack);
        EXPECT_LE(got[1].x, hi[0] + slack);
        EXPECT_LE(got[1].y, hi[1] + slack);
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
  ASSERT_EQ(r.Read(ReadArc), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfArc);
  EXPECT_EQ(+e.payload.arc.radius, 10.0);
  EXPECT_EQ(+e.payload.arc.startAngle, 0.0);
  EXPECT_EQ(+e.payload.arc.endAngle, 90.0);
  EXPECT_EQ(+e.payload.arc.thickness, 2.0);
  EXPECT_EQ(+e.payload.arc.colour, 0x0000FFu);
  EXPECT_EQ(+e.payload.arc.lineType, 7);
  EXPECT_NEAR(r.state()->extMin.x, 1.0, 1e-12);
  EXPECT_EQ(r.state()->extMin.y, 2.0);
  EXPECT_EQ(r.state()->extMax.x, 11.0);
  EXPECT_NEAR(r.state()->extMax.y, 12.0, 1e-12);
  EXPECT_EQ(r.LocksLeft(), 0);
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
