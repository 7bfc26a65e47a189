// Placing a block's points by an INSERT, and composing nested placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "reader/DxfReader.h"
#include "reader/geometry/Placement.h"
#include "tests/support/EntityReading.h"

namespace {

struct PlaceCase {
  const char* name;
  DxfInsert insert;
  Pnt3d from;
  Pnt3d to;
};

TEST(PlacePoints, ScaleThenTurnCounterClockwiseThenMove) {
  const PlaceCase cases[] = {
      {"move", MakeInsert(1, 1, 10, 10, 1, 1, 0), {2, 1, 5}, {11, 10, 5}},
      {"quarter turn", MakeInsert(1, 1, 10, 10, 1, 1, 90), {2, 1, 5}, {10, 11, 5}},
      {"half turn", MakeInsert(0, 0, 0, 0, 1, 1, 180), {2, 1, 0}, {-2, -1, 0}},
      {"negative quarter", MakeInsert(0, 0, 0, 0, 1, 1, -90), {2, 1, 0}, {1, -2, 0}},
      {"scales", MakeInsert(1, 1, 10, 10, 2, 3, 0), {2, 1, 0}, {12, 10, 0}},
      {"scales, other axis", MakeInsert(1, 1, 10, 10, 2, 3, 0), {1, 2, 0}, {10, 13, 0}},
      // Scaled before it turns: x scale 2 then a quarter turn puts (1, 0) at (0, 2).
      {"scale then turn", MakeInsert(0, 0, 0, 0, 2, 3, 90), {1, 0, 0}, {0, 2, 0}},
      {"scale then turn, y", MakeInsert(0, 0, 0, 0, 2, 3, 90), {0, 1, 0}, {-3, 0, 0}},
      {"mirror", MakeInsert(0, 0, 4, 0, -1, 1, 0), {1, 2, 3}, {3, 2, 3}},
      {"30 degrees",
       MakeInsert(0, 0, 0, 0, 1, 1, 30),
       {2, 0, 0},
       {2 * std::cos(M_PI / 6), 2 * std::sin(M_PI / 6), 0}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.insert.isIdentity, 0);
    Pnt3d p = c.from;
    PlacePoints(&p, 1, &c.insert);
    EXPECT_NEAR(p.x, c.to.x, 1e-12);
    EXPECT_NEAR(p.y, c.to.y, 1e-12);
    EXPECT_EQ(p.z, c.to.z);
  }
}

TEST(PlacePoints, IdentityLeavesEveryBitAsRead) {
  DxfInsert identity;
  InitInsert(&identity);
  EXPECT_EQ(identity.isIdentity, 1);
  EXPECT_EQ(identity.xScale, 1.0);
  EXPECT_EQ(identity.yScale, 1.0);
  EXPECT_EQ(identity.block, -1);
  // A full turn with unit scales and no move is the identity too; a quarter turn is not.
  EXPECT_EQ(MakeInsert(3, 4, 3, 4, 1, 1, 360).isIdentity, 1);
  EXPECT_EQ(MakeInsert(0, 0, 0, 0, 1, 1, 90).isIdentity, 0);
  EXPECT_EQ(MakeInsert(0, 0, 0, 0, 1, 1, INFINITY).isIdentity, 1) << "no turn from non-numbers";

  Pnt3d points[] = {{-0.0, NAN, 1.0}, {1e308, -1e-320, -0.0}, {INFINITY, 0.1, 2.0}};
  Pnt3d before[3];
  std::memcpy(before, points, sizeof points);
  PlacePoints(points, 3, &identity);
  EXPECT_EQ(std::memcmp(before, points, sizeof points), 0);

  double r = 0.1;
  double a = -725.3;
  double b = 1e-310;
  PlaceArcAngles(&identity, &a, &b);
  EXPECT_EQ(PlaceRadius(&identity, r), r);
  EXPECT_EQ(PlaceHeight(&identity, r), r);
  EXPECT_EQ(PlaceTurn(&identity, a), a);
  EXPECT_EQ(a, -725.3);
  EXPECT_EQ(b, 1e-310);
}

TEST(ComposePlacement, TwoLevelsEqualPlacingTwice) {
  const DxfInsert outer = MakeInsert(1, 2, 10, 20, 2, 2, 30);
  const DxfInsert middle = MakeInsert(-3, 0, 5, 1, 1, -1, 90);
  const DxfInsert inner = MakeInsert(0.5, 0.5, 0, 0, 3, 1, 45);
  DxfInsert composed = inner;
  DxfInsert middleComposed = middle;
  ComposePlacement(&middleComposed, &outer);     // middle, then outer
  ComposePlacement(&composed, &middleComposed);  // inner, then middle, then outer
  EXPECT_EQ(composed.isIdentity, 0);
  const Pnt3d start[] = {{0, 0, 1}, {1, 0, 2}, {-2.5, 7, 3}};
  for (const Pnt3d& s : start) {
    Pnt3d once = s;
    PlacePoints(&once, 1, &composed);
    Pnt3d stepwise = s;
    PlacePoints(&stepwise, 1, &inner);
    PlacePoints(&stepwise, 1, &middle);
    PlacePoints(&stepwise, 1, &outer);
    EXPECT_NEAR(once.x, stepwise.x, 1e-9);
    EXPECT_NEAR(once.y, stepwise.y, 1e-9);
    EXPECT_EQ(once.z, s.z);
  }

  // With an identity on either side the other placement is taken as it is.
  DxfInsert identity;
  InitInsert(&identity);
  DxfInsert a = identity;
  ComposePlacement(&a, &outer);
  EXPECT_EQ(std::memcmp(&a.place, &outer.place, sizeof a.place), 0);
  EXPECT_EQ(a.isIdentity, 0);
  DxfInsert b = inner;
  ComposePlacement(&b, &identity);
  EXPECT_EQ(std::memcmp(&b.place, &inner.place, sizeof b.place), 0);
  // A placement undone by its inverse composes to the exact identity.
  DxfInsert there = MakeInsert(0, 0, 5, -2, 1, 1, 180);
  DxfInsert back = MakeInsert(0, 0, 5, -2, 1, 1, 180);
  ComposePlacement(&there, &back);
  EXPECT_EQ(there.isIdentity, 1);
}

TEST(PlacedLengthsAndAngles, FollowThePlacedAxes) {
  const struct {
    const char* name;
    DxfInsert insert;
    double radius;      // of a radius 1
    double height;      // of a height 1
    double turn;        // added to an angle
    double start, end;  // of an arc from 0 to 90 degrees
  } cases[] = {
      {"move only", MakeInsert(1, 1, 10, 10, 1, 1, 0), 1, 1, 0, 0, 90},
      {"scale 2", MakeInsert(0, 0, 0, 0, 2, 2, 0), 2, 2, 0, 0, 90},
      {"quarter turn", MakeInsert(0, 0, 0, 0, 1, 1, 90), 1, 1, 90, 90, 180},
      {"y scale 2, 30 degrees", MakeInsert(0, 0, 0, 0, 1, 2, 30), std::sqrt(2.0), 2, 30, 30,
       30 + 90},
      // A mirror in x takes the arc into the second quadrant, still counter-clockwise.
      {"mirror", MakeInsert(0, 0, 0, 0, -1, 1, 0), 1, 1, 180, 90, 180},
      {"half turn", MakeInsert(0, 0, 0, 0, 1, 1, 180), 1, 1, 180, 180, 270},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PlaceRadius(&c.insert, 1.0), c.radius, 1e-12);
    EXPECT_NEAR(PlaceHeight(&c.insert, 1.0), c.height, 1e-12);
    EXPECT_NEAR(PlaceTurn(&c.insert, 0.0), c.turn, 1e-12);
    double start = 0.0;
    double end = 90.0;
    PlaceArcAngles(&c.insert, &start, &end);
    EXPECT_NEAR(start, c.start, 1e-9);
    EXPECT_NEAR(end, c.end, 1e-9);
  }
}

}  // namespace
