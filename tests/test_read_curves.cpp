// LWPOLYLINE, ELLIPSE and SPLINE: each one polyline record, its curves drawn by the
// flattening rule, in the polyline data block a 2D POLYLINE has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reader/geometry/Flatten.h"
#include "tests/support/EntityReading.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Polyline {
  int32_t flags = 0;
  uint32_t colour = 0;
  int32_t lineType = 0;
  double elevationZ = 0;
  std::vector<Pnt3d> points;
};

// Reads one entity and returns its polyline block, checking what every such record shares.
Polyline ReadOne(EntityReader reader, const std::string& text, const DxfInsert* place = nullptr,
                 DxfReadState* stateOut = nullptr) {
  EntityReading r(text + Dxf({"0", "ENDSEC"}), 1, {{"L", 3, 10}});
  Polyline p;
  EXPECT_EQ(r.Read(reader, place), 1);
  EXPECT_STREQ(r.group().value, "ENDSEC");
  EXPECT_EQ(r.LocksLeft(), 1) << "only the data block stays locked";
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfPolyline);
  if (e.attachData == nullptr) return p;
  const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
  EXPECT_EQ(+e.attachSize, 92 * (head->vertexCount + 1));
  p.flags = head->flags;
  p.colour = static_cast<uint32_t>(head->colour);
  p.lineType = head->lineType;
  p.elevationZ = head->elevation.z;
  for (int32_t i = 0; i < head->vertexCount; ++i) {
    EXPECT_EQ(head->vertices[i].bulge, 0.0);
    p.points.push_back(head->vertices[i].position);
  }
  if (stateOut != nullptr) *stateOut = *r.state();
  return p;
}

TEST(ReadLwPolyline, TheSameBlockAsA2DPolylineOfTheSameVertices) {
  // Closed and open outlines, with and without bulges, both signs and sizes.
  const struct {
    const char* name;
    int closed;
    std::vector<std::vector<double>> vertices;  // x, y, bulge
  } cases[] = {
      {"open, straight", 0, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}},
      {"closed square", 1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {"a half circle and a small arc back", 1, {{0, 0, 1}, {2, 0, -0.2}}},
      {"open, bulges of both signs", 0, {{0, 0, 0.5}, {3, 0, -2}, {3, 3, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string lw = Dxf({"0", "LWPOLYLINE", "8", "L", "90"}) + std::to_string(c.vertices.size()) +
                     "\n70\n" + (c.closed ? "1" : "0") + "\n38\n2.5\n43\n0.5\n";
    std::string old =
        Dxf({"0", "POLYLINE", "8", "L", "66", "1", "70"}) + (c.closed ? "1" : "0") + "\n30\n2.5\n";
    for (const auto& v : c.vertices) {
      std::string x = std::to_string(v[0]), y = std::to_string(v[1]), b = std::to_string(v[2]);
      lw +=
          "10\n" + x + "\n20\n" + y + "\n40\n0.1\n41\n0.1\n" + (v[2] != 0 ? "42\n" + b + "\n" : "");
      old += "0\nVERTEX\n10\n" + x + "\n20\n" + y + "\n30\n2.5\n42\n" + b + "\n";
    }
    old += "0\nSEQEND\n";
    Polyline a = ReadOne(ReadLwPolyline, lw);
    EntityReading r(old + Dxf({"0", "ENDSEC"}), 1, {{"L", 3, 10}});
    ASSERT_EQ(r.Read(ReadPolyline), 1);
    const auto* head = static_cast<const DxfPolylineHead*>(r.Record(0).attachData);
    ASSERT_EQ(a.points.size(), static_cast<size_t>(head->vertexCount));
    for (size_t i = 0; i < a.points.size(); ++i) {
      EXPECT_EQ(a.points[i].x, head->vertices[i].position.x) << i;
      EXPECT_EQ(a.points[i].y, head->vertices[i].position.y) << i;
      EXPECT_EQ(a.points[i].z, 2.5) << i;
    }
    EXPECT_EQ(a.flags, c.closed);
    EXPECT_EQ(a.colour, 0x00FF00u);  // the layer's
    EXPECT_EQ(a.lineType, 10);
    EXPECT_EQ(a.elevationZ, 2.5);
  }
}

TEST(ReadLwPolyline, FlagsBeyondClosedAndPlacement) {
  // 129 is closed with the line-type pattern flag: a closed polygon all the same.
  const DxfInsert insert = MakeInsert(0, 0, 10, 20, 2, 2, 90);
  DxfReadState state{};
  Polyline p = ReadOne(ReadLwPolyline,
                       Dxf({"0", "LWPOLYLINE", "70", "129", "10", "1", "20", "0", "10", "2", "20",
                            "0", "42", "1", "10", "2", "20", "1"}),
                       &insert, &state);
  ASSERT_EQ(p.points.size(), static_cast<size_t>(2 + MakeBulgeArc({2, 0}, {2, 1}, 1).chords));
  EXPECT_EQ(p.flags, 1);
  // Turned by 90 degrees and scaled by 2 about the origin, then moved to (10, 20).
  EXPECT_NEAR(p.points[0].x, 10.0, 1e-12);
  EXPECT_NEAR(p.points[0].y, 22.0, 1e-12);
  EXPECT_NEAR(p.points.back().x, 8.0, 1e-12);
  EXPECT_NEAR(p.points.back().y, 24.0, 1e-12);
  // The arc from (2, 0) to (2, 1) bulges to x = 2.5, placed to y = 25.
  EXPECT_NEAR(state.extMax.y, 25.0, 2 * FlattenTolerance(2, 0, 2.5, 1));
}

TEST(ReadEllipse, WholeEllipsesAndEllipticArcs) {
  const struct {
    const char* name;
    std::vector<const char*> groups;
    int closed;
    double cx, cy, ax, ay, ratio;  // the ellipse
    double firstX, firstY, lastX, lastY;
  } cases[] = {
      {"whole, along x",
       {"10", "5", "20", "1", "11", "4", "21", "0", "40", "0.5"},
       1,
       5,
       1,
       4,
       0,
       0.5,
       9,
       1,
       NAN,
       NAN},
      {"a quarter from the major axis end",
       {"10", "0", "20", "0", "11", "0", "21", "2", "40", "0.5", "41", "0", "42",
        "1.5707963267948966"},
       0,
       0,
       0,
       0,
       2,
       0.5,
       0,
       2,
       -1,
       0},
      {"over the seam, 270 to 90 degrees",
       {"11", "3", "21", "0", "40", "1", "41", "4.71238898038469", "42", "1.5707963267948966"},
       0,
       0,
       0,
       3,
       0,
       1,
       0,
       -3,
       0,
       3},
      {"equal parameters: whole",
       {"11", "3", "21", "0", "40", "0.2", "41", "1", "42", "1"},
       1,
       0,
       0,
       3,
       0,
       0.2,
       3 * std::cos(1.0),
       0.6 * std::sin(1.0),
       NAN,
       NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Dxf({"0", "ELLIPSE", "62", "5"});
    for (const char* g : c.groups) text += std::string(g) + "\n";
    DxfReadState state{};
    Polyline p = ReadOne(ReadEllipse, text, nullptr, &state);
    ASSERT_GT(p.points.size(), 8u);
    EXPECT_EQ(p.flags, c.closed);
    EXPECT_EQ(p.colour, 0xFF0000u);
    EXPECT_NEAR(p.points[0].x, c.firstX, 1e-9);
    EXPECT_NEAR(p.points[0].y, c.firstY, 1e-9);
    if (!c.closed) {
      EXPECT_NEAR(p.points.back().x, c.lastX, 1e-9);
      EXPECT_NEAR(p.points.back().y, c.lastY, 1e-9);
    }
    // Every point on the ellipse: in its axes, (u / a)^2 + (v / b)^2 = 1.
    double a = std::hypot(c.ax, c.ay);
    for (const Pnt3d& q : p.points) {
      double dx = q.x - c.cx, dy = q.y - c.cy;
      double u = (dx * c.ax + dy * c.ay) / a;
      double v = (-dx * c.ay + dy * c.ax) / a;
      EXPECT_NEAR(u * u / (a * a) + v * v / (a * a * c.ratio * c.ratio), 1.0, 1e-9);
    }
    if (c.closed) {
      // The extents are those of the drawn points: within the tolerance of the curve's.
      double b = a * c.ratio;
      EXPECT_NEAR(state.extMax.x - state.extMin.x, 2 * a, 2 * FlattenTolerance(-a, -b, a, b));
    }
  }
}

TEST(ReadSpline, RationalClosedPeriodicAndFitPointsOnly) {
  // A quarter of a circle of radius 10 around (5, 5), rational; the closed periodic
  // uniform cubic over a square as a CAD program writes it (control points repeated,
  // unclamped knots); fit points alone.
  const std::string w = std::to_string(std::sqrt(0.5));
  const std::string rational =
      Dxf({"0",  "SPLINE", "70", "12", "71", "2",  "72", "6",  "73", "3",  "40", "0",  "40",
           "0",  "40",     "0",  "40", "1",  "40", "1",  "40", "1",  "10", "15", "20", "5",
           "30", "1",      "41", "1",  "10", "15", "20", "15", "30", "1",  "41"}) +
      w + "\n" + Dxf({"10", "5", "20", "15", "30", "1", "41", "1"});
  Polyline arc = ReadOne(ReadSpline, rational);
  ASSERT_GT(arc.points.size(), 10u);
  EXPECT_EQ(arc.flags, 0);
  for (const Pnt3d& q : arc.points) {
    EXPECT_NEAR(std::hypot(q.x - 5, q.y - 5), 10.0, 1e-6);  // w as written: 6 decimals
    EXPECT_EQ(q.z, 1.0);
  }
  EXPECT_NEAR(arc.points.back().x, 5.0, 1e-9);

  std::string periodic = Dxf({"0", "SPLINE", "70", "11", "71", "3"});
  for (int k = 0; k <= 10; ++k) periodic += "40\n" + std::to_string(k) + "\n";
  const double square[7][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
  for (const auto& q : square) {
    periodic += "10\n" + std::to_string(q[0]) + "\n20\n" + std::to_string(q[1]) + "\n30\n0\n";
  }
  Polyline closed = ReadOne(ReadSpline, periodic);
  EXPECT_EQ(closed.flags, 1);
  ASSERT_GT(closed.points.size(), 8u);
  EXPECT_NEAR(closed.points[0].x, 50.0 / 6, 1e-9);  // (P0 + 4 P1 + P2) / 6
  EXPECT_NEAR(closed.points[0].y, 10.0 / 6, 1e-9);
  EXPECT_GT(std::hypot(closed.points.back().x - closed.points[0].x,
                       closed.points.back().y - closed.points[0].y),
            0.0)
      << "the closing point is not repeated: the polygon closes itself";

  Polyline fit =
      ReadOne(ReadSpline, Dxf({"0",  "SPLINE", "70", "8",  "71", "3", "74", "3",  "11", "0",
                               "21", "0",      "11", "10", "21", "5", "11", "20", "21", "0"}));
  EXPECT_EQ(fit.flags, 0);
  ASSERT_GT(fit.points.size(), 4u);
  int through = 0;
  for (const Pnt3d& q : fit.points) through += (q.x == 10.0 && q.y == 5.0);
  EXPECT_EQ(through, 1);
  EXPECT_EQ(fit.points.back().x, 20.0);
}

// A cubic clamped spline over the control points (x, y, z), with its groups `extra`.
std::string Cubic(const std::vector<Pnt3d>& control, const std::string& extra = "") {
  std::string text = Dxf({"0", "SPLINE", "70", "8", "71", "3"}) + extra;
  for (size_t k = 0; k < control.size() + 4; ++k) {
    text += k < 4                ? "40\n0\n"
            : k < control.size() ? "40\n" + std::to_string(k - 3) + "\n"
                                 : "40\n" + std::to_string(control.size() - 3) + "\n";
  }
  for (const Pnt3d& p : control) {
    text += "10\n" + std::to_string(p.x) + "\n20\n" + std::to_string(p.y) + "\n30\n" +
            std::to_string(p.z) + "\n";
  }
  return text;
}

TEST(ReadSpline, WeightsEndsAndHeightAsTheGroupsGiveThem) {
  const std::vector<Pnt3d> loop = {{0, 0, 5}, {10, 0, 7}, {10, 10, 9}, {0, 0, 9}};
  Polyline plain = ReadOne(ReadSpline, Cubic(loop));
  ASSERT_GT(plain.points.size(), 8u);
  // An open spline that ends where it starts keeps its last point; it is not closed.
  EXPECT_EQ(plain.flags, 0);
  EXPECT_EQ(plain.points.back().x, 0.0);
  EXPECT_EQ(plain.points.back().y, 0.0);
  // Its plane is that of its first point, whatever the others say.
  EXPECT_EQ(plain.elevationZ, 5.0);
  for (const Pnt3d& q : plain.points) EXPECT_EQ(q.z, 5.0);
  // Weights for only some control points count for none: the curve is the plain one.
  std::string some = Cubic(loop);
  size_t at = some.find("10\n");
  some.insert(at, "41\n3\n41\n0.5\n");
  Polyline weighted = ReadOne(ReadSpline, some);
  ASSERT_EQ(weighted.points.size(), plain.points.size());
  for (size_t i = 0; i < plain.points.size(); ++i) {
    EXPECT_EQ(weighted.points[i].x, plain.points[i].x) << i;
    EXPECT_EQ(weighted.points[i].y, plain.points[i].y) << i;
  }
}

TEST(ReadSpline, NothingToDrawStillOneRecord) {
  Polyline p = ReadOne(ReadSpline, Dxf({"0", "SPLINE", "71", "3"}));
  EXPECT_TRUE(p.points.empty());
}

}  // namespace
