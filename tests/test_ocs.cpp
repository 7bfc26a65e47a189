// Entities in their own plane: the arbitrary axis rule, and where each planar entity
// given with an extrusion lands, in the drawing and through mirrored INSERTs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "reader/geometry/Ocs.h"
#include "tests/support/DrawingRecords.h"

namespace {

void ExpectPoint(const Pnt3d& got, const Pnt3d& want) {
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.z, want.z, 1e-12);
}

struct AxisCase {
  const char* name;
  Pnt3d extrusion;
  Pnt3d ax, ay, az;
};

TEST(Ocs, ArbitraryAxisRule) {
  const double k = 0.01 / std::sqrt(1.0001);  // (0.01, 0, 1) made unit
  const double c = 1.0 / std::sqrt(1.0001);
  const AxisCase cases[] = {
      {"mirrored in its plane", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"any length", {0, 0, -3}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"along x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"along -y", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      // Within 1/64 of the z axis the x axis comes from the world y axis.
      {"near z", {0.01, 0, 1}, {c, 0, -k}, {0, 1, 0}, {k, 0, c}},
      // Beyond 1/64 (but within 1/32) from the world z axis, as ezdxf's OCS gives them.
      {"just beyond near z",
       {0.02, 0, 1},
       {0, 1, 0},
       {-0.9998000599800071, 0, 0.01999600119960014},
       {0.01999600119960014, 0, 0.9998000599800071}},
      // As ezdxf's OCS gives them.
      {"tilted",
       {1, 2, 3},
       {-0.8944271909999159, 0.4472135954999579, 0.0},
       {-0.3585685828003181, -0.7171371656006362, 0.5976143046671968},
       {0.2672612419124244, 0.5345224838248488, 0.8017837257372732}},
  };
  for (const AxisCase& t : cases) {
    SCOPED_TRACE(t.name);
    DxfOcs ocs;
    ASSERT_EQ(MakeDxfOcs(t.extrusion, &ocs), 1);
    ExpectPoint(ocs.ax, t.ax);
    ExpectPoint(ocs.ay, t.ay);
    ExpectPoint(ocs.az, t.az);
  }
  // The mirror is exact: -x to the bit, y untouched.
  DxfOcs mirror;
  ASSERT_EQ(MakeDxfOcs({0, 0, -1}, &mirror), 1);
  Pnt3d p = {20, 10, 3};
  OcsToWorld(mirror, &p, 1);
  EXPECT_EQ(p.x, -20.0);
  EXPECT_EQ(p.y, 10.0);
  EXPECT_EQ(p.z, -3.0);
  // Back again: the inverse map.
  WorldToOcs(mirror, &p, 1);
  EXPECT_EQ(p.x, 20.0);
  EXPECT_EQ(p.z, 3.0);
  Pnt3d q = {4, 5, 6};
  DxfOcs tilted;
  ASSERT_EQ(MakeDxfOcs({1, 2, 3}, &tilted), 1);
  OcsToWorld(tilted, &q, 1);
  ExpectPoint(q, {-3.7669842265267075, 1.410303456945743, 7.798773877759623});
  WorldToOcs(tilted, &q, 1);
  ExpectPoint(q, {4, 5, 6});
}

TEST(Ocs, NothingToDoForTheDefaultOrNoDirection) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Pnt3d cases[] = {{0, 0, 1}, {0, 0, 5}, {0, 0, 0}, {nan, 0, -1}, {0, inf, 1}};
  for (const Pnt3d& e : cases) {
    DxfOcs ocs = {};
    EXPECT_EQ(MakeDxfOcs(e, &ocs), 0) << e.x << " " << e.y << " " << e.z;
  }
  // Very short and very long directions keep theirs.
  DxfOcs ocs;
  ASSERT_EQ(MakeDxfOcs({0, 0, -1e-300}, &ocs), 1);
  EXPECT_EQ(ocs.az.z, -1.0);
  ASSERT_EQ(MakeDxfOcs({0, 1e300, 1e300}, &ocs), 1);
  EXPECT_NEAR(ocs.az.y, std::sqrt(0.5), 1e-15);
}

// ---------------------------------------------------------------------------------------
// Each planar entity mirrored in its plane (extrusion 0, 0, -1), as a MIRROR leaves it.

const char* const kMirror[] = {"210", "0", "220", "0", "230", "-1"};

std::string Mirrored(std::initializer_list<const char*> lines) {
  std::string text = Dxf(lines);
  for (const char* line : kMirror) text += std::string(line) + "\n";
  return text;
}

double Normal(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

const DxfTextData& TextOf(const Entities& e, int i) {
  return *static_cast<const DxfTextData*>(e.at(i).attachData);
}

const DxfVertex& VertexOf(const Entities& e, int i, int v) {
  const auto* bytes = static_cast<const unsigned char*>(e.at(i).attachData);
  return *reinterpret_cast<const DxfVertex*>(bytes + kDxfPolyRecordSize * (v + 1));
}

TEST(Ocs, EachPlanarKindMirrored) {
  std::string entities =
      Mirrored({"0", "CIRCLE", "10", "20", "20", "10", "40", "5"}) +
      Mirrored({"0", "ARC", "10", "20", "20", "10", "40", "5", "50", "0", "51", "90"}) +
      Mirrored({"0", "TEXT", "10", "20", "20", "10", "40", "2", "50", "30", "1", "T"}) +
      Mirrored({"0", "SOLID", "10", "0", "20", "0", "11", "4", "21", "0", "12", "0", "22", "3",
                "13", "4", "23", "3"}) +
      Mirrored({"0", "POLYLINE", "10", "0", "20", "0", "30", "5"}) +
      Dxf({"0", "VERTEX", "10", "1", "20", "2", "0", "VERTEX", "10", "3", "20", "4", "0",
           "SEQEND"}) +
      // World points: a 3D polyline and a LINE keep theirs whatever their extrusion.
      Mirrored({"0", "POLYLINE", "70", "8"}) +
      Dxf({"0", "VERTEX", "10", "1", "20", "2", "30", "7", "0", "SEQEND"}) +
      Mirrored({"0", "LINE", "10", "1", "20", "2", "11", "3", "21", "4"});
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", entities)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 7);

  ExpectXY(e.point(0, offsetof(DxfCirclePayload, center)), -20, 10);
  EXPECT_EQ(+e.at(0).payload.circle.radius, 5.0);

  // The quarter from 0 to 90 degrees lands in the upper left: from 90 to 180.
  ExpectXY(e.point(1, offsetof(DxfArcPayload, center)), -20, 10);
  EXPECT_NEAR(Normal(e.at(1).payload.arc.startAngle), 90, 1e-12);
  EXPECT_NEAR(Normal(e.at(1).payload.arc.endAngle), 180, 1e-12);

  // The image cannot mirror a text: it turns by the half turn of the mirrored x axis, as
  // a text in a mirrored INSERT does.
  ExpectXY(TextOf(e, 2).firstPoint, -20, 10);
  EXPECT_NEAR(Normal(TextOf(e, 2).rotation), 210, 1e-9);
  EXPECT_NEAR(TextOf(e, 2).height, 2, 1e-12);

  const Pnt3d solid[4] = {{0, 0, 0}, {-4, 0, 0}, {0, 3, 0}, {-4, 3, 0}};
  for (int k = 0; k < 4; ++k) {
    Pnt3d corner = e.point(3, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d) * k);
    ExpectXY(corner, solid[k].x, solid[k].y);
    EXPECT_EQ(corner.z, 0.0);
  }
  EXPECT_EQ(+e.at(3).payload.solid.pointCount, 4);

  // The 2D polyline's vertices lie at its z, 5, which the mirror takes to -5.
  ExpectPoint(VertexOf(e, 4, 0).position, {-1, 2, -5});
  ExpectPoint(VertexOf(e, 4, 1).position, {-3, 4, -5});

  ExpectPoint(VertexOf(e, 5, 0).position, {1, 2, 7});
  ExpectXY(e.lineStart(6), 1, 2);
  ExpectXY(e.lineEnd(6), 3, 4);

  // The extents take the mirrored places: the circle's left edge at -25.
  EXPECT_NEAR(state->extMin.x, -25, 1e-12);
}

TEST(Ocs, ElevationUnderATiltedNormal) {
  // The OCS point (2, 3) at elevation 4 under the normal (1, 2, 3) is the world point
  // 2 ax + 3 ay + 4 az (the axes as ezdxf gives them), whichever kind holds it: under a
  // tilted normal the elevation moves x and y too. An MTEXT gives that world point itself.
  auto tilted = [](std::initializer_list<const char*> lines) {
    return Dxf(lines) + Dxf({"210", "1", "220", "2", "230", "3"});
  };
  const Pnt3d ax = {-0.8944271909999159, 0.4472135954999579, 0.0};
  const Pnt3d ay = {-0.3585685828003181, -0.7171371656006362, 0.5976143046671968};
  const Pnt3d az = {0.2672612419124244, 0.5345224838248488, 0.8017837257372732};
  const Pnt3d world = {2 * ax.x + 3 * ay.x + 4 * az.x, 2 * ax.y + 3 * ay.y + 4 * az.y,
                       2 * ax.z + 3 * ay.z + 4 * az.z};
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  const std::string wx = number(world.x), wy = number(world.y), wz = number(world.z);
  // clang-format off
  std::string entities =
      tilted({"0", "CIRCLE", "10", "2", "20", "3", "30", "4", "40", "1"}) +
      tilted({"0", "ARC", "10", "2", "20", "3", "30", "4", "40", "1", "50", "0", "51", "90"}) +
      tilted({"0", "TEXT", "10", "2", "20", "3", "30", "4", "40", "1", "1", "T"}) +
      tilted({"0", "LWPOLYLINE", "90", "2", "38", "4", "10", "2", "20", "3", "10", "5", "20", "3"}) +
      tilted({"0", "POLYLINE", "10", "0", "20", "0", "30", "4"}) +
      Dxf({"0", "VERTEX", "10", "2", "20", "3", "0", "VERTEX", "10", "5", "20", "3", "0", "SEQEND"}) +
      tilted({"0", "HATCH", "10", "0", "20", "0", "30", "4", "2", "SOLID", "70", "0", "71", "0",
              "91", "1", "92", "2", "72", "0", "73", "1", "93", "3", "10", "2", "20", "3",
              "10", "5", "20", "3", "10", "5", "20", "6", "97", "0", "75", "0", "76", "1",
              "98", "0"}) +
      tilted({"0", "MTEXT", "10", wx.c_str(), "20", wy.c_str(), "30", wz.c_str(), "40", "1",
              "1", "M"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", entities)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 7);
  const struct {
    const char* kind;
    Pnt3d point;
  } placed[] = {
      {"CIRCLE", e.point(0, offsetof(DxfCirclePayload, center))},
      {"ARC", e.point(1, offsetof(DxfArcPayload, center))},
      {"TEXT", TextOf(e, 2).firstPoint},
      {"LWPOLYLINE", VertexOf(e, 3, 0).position},
      {"POLYLINE", VertexOf(e, 4, 0).position},
      {"HATCH", VertexOf(e, 5, 0).position},
      {"MTEXT", TextOf(e, 6).firstPoint},
  };
  for (const auto& p : placed) {
    SCOPED_TRACE(p.kind);
    ExpectXY(p.point, world.x, world.y);
  }
  // A polyline record keeps the height of its vertices as well.
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(VertexOf(e, i, 0).position.z, world.z, 1e-12) << i;
}

// The extremes of a polyline record's vertices.
struct Span {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};
Span SpanOf(const Entities& e, int i) {
  Span s;
  const auto* head = static_cast<const DxfPolylineHead*>(e.at(i).attachData);
  for (int v = 0; v < head->vertexCount; ++v) {
    const Pnt3d p = VertexOf(e, i, v).position;
    s.minX = std::fmin(s.minX, p.x);
    s.minY = std::fmin(s.minY, p.y);
    s.maxX = std::fmax(s.maxX, p.x);
    s.maxY = std::fmax(s.maxY, p.y);
  }
  return s;
}

TEST(Ocs, MirroredCurvesAsEzdxfDrawsThem) {
  // A LWPOLYLINE half circle (bulge 1) from (0, 0) to (2, 0) at elevation 5, a quarter
  // ELLIPSE (world centre and axis, parameters about the extrusion) and a solid HATCH
  // square, all mirrored in their plane; the points are ezdxf's.
  // clang-format off
  std::string entities =
      Mirrored({"0", "LWPOLYLINE", "90", "2", "70", "0", "38", "5", "10", "0", "20", "0",
                "42", "1", "10", "2", "20", "0"}) +
      Mirrored({"0", "ELLIPSE", "10", "10", "20", "0", "11", "2", "21", "0", "40", "0.5",
                "41", "0", "42", "1.5707963267948966"}) +
      Dxf({"0", "HATCH", "10", "0", "20", "0", "30", "0", "210", "0", "220", "0", "230", "-1",
           "2", "SOLID", "70", "1", "71", "0", "91", "1", "92", "2", "72", "0", "73", "1",
           "93", "4", "10", "0", "20", "0", "10", "2", "20", "0", "10", "2", "20", "1",
           "10", "0", "20", "1", "97", "0", "75", "0", "76", "1", "98", "0"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", entities)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 3);
  const Span arc = SpanOf(e, 0);
  EXPECT_NEAR(arc.minX, -2, 1e-9);
  EXPECT_NEAR(arc.maxX, 0, 1e-9);
  EXPECT_NEAR(arc.minY, -1, 1e-3);  // the arc's lowest point, (-1, -1), within a chord
  EXPECT_NEAR(arc.maxY, 0, 1e-9);
  EXPECT_EQ(VertexOf(e, 0, 0).position.z, -5.0);

  const auto* ellipse = static_cast<const DxfPolylineHead*>(e.at(1).attachData);
  ExpectPoint(VertexOf(e, 1, 0).position, {12, 0, 0});
  ExpectPoint(VertexOf(e, 1, ellipse->vertexCount - 1).position, {10, -1, 0});

  const Span hatch = SpanOf(e, 2);
  EXPECT_NEAR(hatch.minX, -2, 1e-12);
  EXPECT_NEAR(hatch.maxX, 0, 1e-12);
  EXPECT_NEAR(hatch.minY, 0, 1e-12);
  EXPECT_NEAR(hatch.maxY, 1, 1e-12);
}

TEST(Ocs, MirroredMtextLaysItsLinesOutInItsPlane) {
  // An MTEXT gives its insertion point and direction as world points; its rotation and
  // its lines' layout are in its plane. Mirrored, the second line lies below the first as
  // in the drawing, and the lines run in the mirrored x direction.
  const char* const kTwoLines[] = {"1", "one\\Ptwo", "40", "2", "71", "1"};
  std::string rotated = Mirrored({"0", "MTEXT", "10", "-20", "20", "10", "50", "30"});
  std::string directed = Mirrored({"0", "MTEXT", "10", "-20", "20", "10", "11", "-1", "21", "0"});
  for (const char* line : kTwoLines) {
    rotated += std::string(line) + "\n";
    directed += std::string(line) + "\n";
  }
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing("", rotated + directed)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 4);
  const double spacing = 2 * 5.0 / 3.0;
  const double a = 30 * 3.14159265358979323846 / 180;
  // Turned by 30 in the plane: the second line lies `spacing` along the plane's -y, which
  // the mirror keeps in y and turns in x.
  ExpectXY(TextOf(e, 0).firstPoint, -20, 10);
  ExpectXY(TextOf(e, 1).firstPoint, -20 - spacing * std::sin(a), 10 - spacing * std::cos(a));
  EXPECT_NEAR(Normal(TextOf(e, 0).rotation), 210, 1e-9);
  // Directed along the world's -x, which is the plane's +x: no turn in the plane.
  ExpectXY(TextOf(e, 2).firstPoint, -20, 10);
  ExpectXY(TextOf(e, 3).firstPoint, -20, 10 - spacing);
  EXPECT_NEAR(Normal(TextOf(e, 3).rotation), 180, 1e-9);
  EXPECT_STREQ(TextOf(e, 3).text, "two");
}

TEST(Ocs, MirroredInsertsPlaceTheirBlockInTheirPlane) {
  // Block A: a LINE from (1, 0) to (2, 0) and a quarter ARC around (0, 0).
  std::string a = Block("A", 0, 0,
                        Dxf({"0", "LINE", "10", "1", "20", "0", "11", "2", "21", "0", "0", "ARC",
                             "40", "1", "50", "0", "51", "90"}));
  // B holds A mirrored, and is itself mirrored: the two mirrors undo each other.
  std::string b = Block("B", 0, 0, Mirrored({"0", "INSERT", "2", "A", "10", "5", "20", "0"}));
  std::string entities = Mirrored({"0", "INSERT", "2", "A", "10", "10", "20", "0", "50", "90"}) +
                         Mirrored({"0", "INSERT", "2", "B", "10", "0", "20", "0"}) +
                         // A mirrored CIRCLE inside a mirrored INSERT lands where it was drawn.
                         Mirrored({"0", "INSERT", "2", "C", "10", "0", "20", "0"});
  std::string c = Block("C", 0, 0, Mirrored({"0", "CIRCLE", "10", "20", "20", "10", "40", "1"}));
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(a + b + c, entities)), 1);
  Entities e(state.get());
  ASSERT_EQ(e.count(), 5);
  // Turned by 90 in its plane, at OCS (10, 0): (1, 0) goes to OCS (10, 1), world (-10, 1).
  ExpectXY(e.lineStart(0), -10, 1);
  ExpectXY(e.lineEnd(0), -10, 2);
  ExpectXY(e.point(1, offsetof(DxfArcPayload, center)), -10, 0);
  // The quarter turned into the upper left, then mirrored into the upper right.
  EXPECT_NEAR(Normal(e.at(1).payload.arc.startAngle), 0, 1e-9);
  EXPECT_NEAR(Normal(e.at(1).payload.arc.endAngle), 90, 1e-9);
  // Twice mirrored: the inner INSERT puts A at (-5, 0) of B, the outer mirrors that back.
  ExpectXY(e.lineStart(2), 6, 0);
  ExpectXY(e.lineEnd(2), 7, 0);
  ExpectXY(e.point(3, offsetof(DxfArcPayload, center)), 5, 0);
  EXPECT_NEAR(Normal(e.at(3).payload.arc.startAngle), 0, 1e-9);
  EXPECT_NEAR(Normal(e.at(3).payload.arc.endAngle), 90, 1e-9);
  ExpectXY(e.point(4, offsetof(DxfCirclePayload, center)), 20, 10);
}

TEST(Ocs, TheDefaultExtrusionChangesNoBit) {
  // The same entities, inside a turned and scaled INSERT and at the top, without
  // extrusion groups and with 0, 0, 1 given: byte for byte the same records.
  const char* const kDefault[] = {"210", "0", "220", "0", "230", "1"};
  auto drawing = [&](bool given) {
    auto with = [&](std::initializer_list<const char*> lines) {
      std::string text = Dxf(lines);
      if (given) {
        for (const char* line : kDefault) text += std::string(line) + "\n";
      }
      return text;
    };
    std::string body =
        with({"0", "CIRCLE", "10", "2.1", "20", "3.3", "30", "0.7", "40", "1.9"}) +
        with({"0", "ARC", "10", "1", "20", "2", "40", "3", "50", "17", "51", "253"}) +
        with({"0", "TEXT", "10", "1.5", "20", "2.5", "40", "0.3", "50", "11", "1", "X"}) +
        with({"0", "SOLID", "10", "1", "20", "1", "11", "2", "21", "1.5", "12", "1", "22", "3"}) +
        with({"0", "LWPOLYLINE", "90", "2", "38", "0.5", "10", "1", "20", "1", "42", "0.3", "10",
              "2.5", "20", "1.25"}) +
        with({"0", "ELLIPSE", "10", "1", "20", "2", "11", "1.5", "21", "0.5", "40", "0.4", "41",
              "0.2", "42", "2.9"}) +
        with({"0", "MTEXT", "10", "2.5", "20", "0.5", "40", "0.4", "50", "21", "1", "A\\PB"}) +
        with({"0", "POLYLINE", "30", "0.25"}) +
        Dxf({"0", "VERTEX", "10", "0.1", "20", "0.2", "0", "SEQEND"});
    std::string insert = with(
        {"0", "INSERT", "2", "K", "10", "3.7", "20", "-1.1", "41", "1.3", "42", "0.6", "50", "33"});
    return Drawing(Block("K", 0.5, 0.25, body), body + insert);
  };
  StateHolder plain;
  StateHolder given;
  ASSERT_EQ(ReadDrawing(plain.get(), drawing(false)), 1);
  ASSERT_EQ(ReadDrawing(given.get(), drawing(true)), 1);
  Entities p(plain.get());
  Entities g(given.get());
  ASSERT_EQ(p.count(), 18);
  ASSERT_EQ(g.count(), 18);
  for (int i = 0; i < p.count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(
        std::memcmp(p.at(i).payload.bytes, g.at(i).payload.bytes, sizeof p.at(i).payload.bytes), 0);
    ASSERT_EQ(+p.at(i).attachSize, +g.at(i).attachSize);
    if (p.at(i).attachSize > 0) {
      // The text block's and the polyline head's own address fields differ; the rest not.
      const size_t skip = p.at(i).kind == kDxfPolyline ? offsetof(DxfPolylineHead, vertices) : 0;
      const auto* a = static_cast<const unsigned char*>(p.at(i).attachData);
      const auto* b = static_cast<const unsigned char*>(g.at(i).attachData);
      if (skip > 0) {
        EXPECT_EQ(std::memcmp(a, b, skip), 0);
        EXPECT_EQ(std::memcmp(a + kDxfPolyRecordSize, b + kDxfPolyRecordSize,
                              static_cast<size_t>(p.at(i).attachSize) - kDxfPolyRecordSize),
                  0);
      } else {
        EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(p.at(i).attachSize)), 0);
      }
    }
  }
  EXPECT_EQ(std::memcmp(&plain->extMin, &given->extMin, sizeof(Pnt3d)), 0);
  EXPECT_EQ(std::memcmp(&plain->extMax, &given->extMax, sizeof(Pnt3d)), 0);
}

}  // namespace
