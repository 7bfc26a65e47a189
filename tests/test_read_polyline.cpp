// POLYLINE with its VERTEX entities: the polyline data block, its layout and its growth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "reader/geometry/Flatten.h"
#include "tests/support/EntityReading.h"

namespace {

template <typename T>
T At(const void* block, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
  return value;
}

// clang-format off
const std::string kThreeVertices =
    Dxf({"0", "POLYLINE", "8", "L", "62", "1", "6", "DOT", "66", "1", "70", "1", "71", "2", "72",
         "3", "73", "4", "74", "5", "75", "6", "40", "0.5", "41", "0.75", "39", "2",
         "10", "0", "20", "0", "30", "7",
         "0", "VERTEX", "10", "1", "20", "2", "42", "0", "8", "X", "62", "3", "66", "0",
         "0", "VERTEX", "10", "3", "20", "4", "30", "1", "50", "30", "40", "1.5", "41", "2.5",
         "0", "VERTEX", "10", "-5", "20", "6", "70", "128", "71", "1", "72", "-2", "73", "3",
         "74", "4",
         "0", "SEQEND", "0", "ENDSEC"});
// clang-format on

TEST(ReadPolyline, BlockLayoutHeadAndVerticesInFileOrder) {
  EntityReading r(kThreeVertices, 1, {{"L", 3, 10}});
  ASSERT_EQ(r.Read(ReadPolyline), 1);
  EXPECT_STREQ(r.group().value, "SEQEND");
  EXPECT_EQ(r.LocksLeft(), 1) << "only the data block stays locked";
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfPolyline);
  EXPECT_EQ(+e.attachSize, 4 * 92);
  ASSERT_NE(+e.attachData, nullptr);
  EXPECT_EQ(GlobalSize(GlobalHandle(e.attachData)), 368u);
  const unsigned char zero[kDxfPayloadSize] = {};
  EXPECT_EQ(std::memcmp(e.payload.bytes, zero, sizeof zero), 0);

  const void* b = e.attachData;
  EXPECT_EQ(At<int32_t>(b, 0x00), 0x0000FF);  // 62 wins over the layer's colour
  EXPECT_EQ(At<int32_t>(b, 0x04), 16);        // 6 wins over the layer's line type
  EXPECT_EQ(At<double>(b, 0x08), 2.0);
  EXPECT_EQ(At<int32_t>(b, 0x10), 1);
  EXPECT_EQ(At<int32_t>(b, 0x14), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At<int32_t>(b, 0x18 + 4 * i), i + 2);
  EXPECT_EQ(At<double>(b, 0x2C), 0.5);
  EXPECT_EQ(At<double>(b, 0x34), 0.75);
  EXPECT_EQ(At<int32_t>(b, 0x3C), 3);
  EXPECT_EQ(At<double>(b, 0x50), 7.0);  // elevation z
  EXPECT_EQ(At<uintptr_t>(b, 0x58), reinterpret_cast<uintptr_t>(b) + 92);

  const double positions[3][3] = {{1, 2, 0}, {3, 4, 1}, {-5, 6, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    size_t v = 92 * (i + 1);
    EXPECT_EQ(At<double>(b, v + 0x44), positions[i][0]);
    EXPECT_EQ(At<double>(b, v + 0x4C), positions[i][1]);
    EXPECT_EQ(At<double>(b, v + 0x54), positions[i][2]);
    unsigned char reserved[16];
    std::memcpy(reserved, static_cast<const unsigned char*>(b) + v, 16);
    EXPECT_EQ(std::memcmp(reserved, zero, 16), 0);
  }
  EXPECT_EQ(At<double>(b, 184 + 0x24), 30.0);  // tangent
  EXPECT_EQ(At<double>(b, 184 + 0x2C), 1.5);   // start width
  EXPECT_EQ(At<double>(b, 184 + 0x34), 2.5);   // end width
  EXPECT_EQ(At<int32_t>(b, 276 + 0x10), 128);  // flags
  EXPECT_EQ(At<int32_t>(b, 276 + 0x18), -2);   // index2
  EXPECT_EQ(At<int32_t>(b, 276 + 0x20), 4);    // index4
  EXPECT_EQ(r.state()->extMin.x, -5.0);
  EXPECT_EQ(r.state()->extMin.y, 2.0);
  EXPECT_EQ(r.state()->extMax.x, 3.0);
  EXPECT_EQ(r.state()->extMax.y, 6.0);
}

TEST(ReadPolyline, WithoutVerticesOrOwnGroups) {
  EntityReading r(Dxf({"0", "POLYLINE", "0", "SEQEND", "0", "ENDSEC"}), 1, {{"", 1, 2}});
  ASSERT_EQ(r.Read(ReadPolyline), 1);
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.attachSize, 92);
  const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
  EXPECT_EQ(head->vertexCount, 0);
  EXPECT_EQ(head->verticesFollow, 1);
  EXPECT_EQ(head->flags, 0);
  EXPECT_EQ(head->colour, 0) << "no group 8: no layer";
  EXPECT_EQ(r.state()->extMax.x, -2147483648.0) << "no extents";
  EXPECT_STREQ(r.group().value, "SEQEND");
}

TEST(ReadPolyline, VertexRecordsTakeTheGroupsOfCodeZeroThatFollow) {
  // The count finds two VERTEX; the second record takes the LINE's groups.
  // clang-format off
  EntityReading r(Dxf({"0", "POLYLINE", "0", "VERTEX", "10", "1", "0", "LINE", "10", "8", "20",
                       "9", "0", "VERTEX", "10", "5", "0", "SEQEND", "0", "ENDSEC"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadPolyline), 1);
  const auto* head = static_cast<const DxfPolylineHead*>(r.Record(0).attachData);
  ASSERT_EQ(head->vertexCount, 2);
  EXPECT_EQ(head->vertices[0].position.x, 1.0);
  EXPECT_EQ(head->vertices[1].position.x, 8.0);
  EXPECT_EQ(head->vertices[1].position.y, 9.0);
  // The rest before SEQEND is passed over as the count pass passes it over.
  EXPECT_STREQ(r.group().value, "SEQEND");
}

TEST(ReadPolyline, PlacedVerticesElevationAsRead) {
  const DxfInsert insert = MakeInsert(0, 0, 10, 0, 1, 1, 0);
  // clang-format off
  EntityReading r(Dxf({"0", "POLYLINE", "10", "1", "20", "2", "30", "3", "0", "VERTEX", "10",
                       "1", "20", "2", "30", "4", "42", "1", "0", "SEQEND", "0", "ENDSEC"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadPolyline, &insert), 1);
  const auto* head = static_cast<const DxfPolylineHead*>(r.Record(0).attachData);
  EXPECT_EQ(head->elevation.x, 1.0);
  EXPECT_EQ(head->elevation.y, 2.0);
  EXPECT_EQ(head->vertices[0].position.x, 11.0);
  EXPECT_EQ(head->vertices[0].position.y, 2.0);
  EXPECT_EQ(head->vertices[0].position.z, 4.0);
  EXPECT_EQ(head->vertices[0].bulge, 0.0) << "a bulge without a next vertex draws nothing";
  EXPECT_EQ(r.state()->extMin.x, 11.0);
}

// The positions of a read polyline's vertex records.
std::vector<Pnt3d> Vertices(const DxfEntity& e) {
  const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
  std::vector<Pnt3d> v;
  for (int32_t i = 0; i < head->vertexCount; ++i) v.push_back(head->vertices[i].position);
  return v;
}

TEST(ReadPolyline, BulgesAreDrawnAsArcsInTheBlock) {
  // (0, 0) to (2, 0) with bulge 1: the half circle below the chord (to the right of its
  // direction); (2, 0) to (2, 2) with bulge -0.5: an arc left of the chord, to x = 1.5;
  // then closed back to (0, 0) with bulge 0: a chord. Each arc point takes the other
  // fields of the vertex it belongs to.
  EntityReading r(
      Dxf({"0",      "POLYLINE", "70", "1",  "0",  "VERTEX", "10",     "0",    "20",
           "0",      "30",       "5",  "42", "1",  "40",     "0.25",   "41",   "0.25",
           "0",      "VERTEX",   "10", "2",  "20", "0",      "42",     "-0.5", "0",
           "VERTEX", "10",       "2",  "20", "2",  "0",      "SEQEND", "0",    "ENDSEC"}));
  ASSERT_EQ(r.Read(ReadPolyline), 1);
  DxfEntity e = r.Record(0);
  const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
  std::vector<Pnt3d> v = Vertices(e);
  const int32_t half = MakeBulgeArc({0, 0}, {2, 0}, 1).chords;
  const int32_t second = MakeBulgeArc({2, 0}, {2, 2}, -0.5).chords;
  EXPECT_EQ(half, 34);  // by the sagitta within the half circle's own box / 2000
  ASSERT_EQ(v.size(), static_cast<size_t>(half + second + 1));
  EXPECT_EQ(+e.attachSize, static_cast<int32_t>(92 * (v.size() + 1)));
  EXPECT_EQ(v[0].x, 0.0);
  EXPECT_EQ(v[static_cast<size_t>(half)].x, 2.0);  // the second vertex, exactly
  EXPECT_EQ(v.back().y, 2.0);
  double lowest = 0, leftmost = 2;
  for (int32_t i = 0; i < head->vertexCount; ++i) {
    const DxfVertex& vertex = head->vertices[i];
    EXPECT_EQ(vertex.bulge, 0.0);
    if (i <= half) {
      EXPECT_NEAR(std::hypot(vertex.position.x - 1, vertex.position.y), 1.0, 1e-12);
      EXPECT_EQ(vertex.position.z, i < half ? 5.0 : 0.0);
      EXPECT_EQ(vertex.startWidth, i < half ? 0.25 : 0.0);
      lowest = std::fmin(lowest, vertex.position.y);
    } else {
      EXPECT_LE(vertex.position.x, 2.0);
      leftmost = std::fmin(leftmost, vertex.position.x);
    }
  }
  // Each arc comes within its tolerance of its extreme point.
  EXPECT_NEAR(lowest, -1.0, FlattenTolerance(0, -1, 2, 0));
  EXPECT_NEAR(leftmost, 1.5, FlattenTolerance(1.5, 0, 2, 2));
  EXPECT_NEAR(r.state()->extMin.y, -1.0, 1e-3);
}

TEST(ReadPolyline, BulgesOfRoundingNoiseDrawStraightSegments) {
  // Bulges that CAD files carry as rounding noise, both signs, on a segment far from the
  // origin and on every side of a 10-unit square, in POLYLINE, LWPOLYLINE and HATCH
  // polyline paths: each segment stays its chord, the vertices exactly as given.
  const char* const noise[] = {"1e-8",   "-1e-8",   "1e-12",   "-1e-12", "1e-14",
                               "-1e-14", "1e-16",   "-1e-16",  "1e-100", "-1e-100",
                               "1e-300", "-1e-300", "4.9e-324"};
  const std::vector<Pnt2d> segment = {{1000, 1000}, {1010, 1010}};
  const std::vector<Pnt2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (const char* b : noise) {
    SCOPED_TRACE(b);
    for (const std::vector<Pnt2d>* shape : {&segment, &square}) {
      const std::string closed = shape == &square ? "1" : "0";
      std::string lw = Dxf({"0", "LWPOLYLINE", "70"}) + closed + "\n";
      std::string old = Dxf({"0", "POLYLINE", "70"}) + closed + "\n";
      std::string hatch = Dxf({"0", "HATCH", "70", "0", "91", "1", "92", "2", "72", "1", "93"}) +
                          std::to_string(shape->size()) + "\n";
      for (const Pnt2d& v : *shape) {
        const std::string xy =
            "10\n" + std::to_string(v.x) + "\n20\n" + std::to_string(v.y) + "\n42\n" + b + "\n";
        lw += xy;
        old += "0\nVERTEX\n" + xy;
        hatch += xy;
      }
      old += "0\nSEQEND\n";
      hatch += "97\n0\n";
      const struct {
        const char* kind;
        EntityReader reader;
        std::string text;
      } kinds[] = {{"LWPOLYLINE", ReadLwPolyline, lw},
                   {"POLYLINE", ReadPolyline, old},
                   {"HATCH", ReadHatch, hatch}};
      for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EntityReading r(k.text + Dxf({"0", "ENDSEC"}));
        ASSERT_EQ(r.Read(k.reader), 1);
        std::vector<Pnt3d> v = Vertices(r.Record(0));
        ASSERT_EQ(v.size(), shape->size());
        for (size_t i = 0; i < v.size(); ++i) {
          EXPECT_EQ(v[i].x, (*shape)[i].x) << i;
          EXPECT_EQ(v[i].y, (*shape)[i].y) << i;
        }
      }
    }
  }
}

TEST(ReadPolyline, TheLoadsPolylinePointsAreBounded) {
  // Every reader that makes a polyline record counts its vertices into the load's; the
  // record that would take the load beyond kDxfMaxLoadPoints fails with error 3 before
  // its block is made.
  // clang-format off
  const struct {
    const char* kind;
    EntityReader reader;
    std::string text;
  } kinds[] = {
      {"LWPOLYLINE", ReadLwPolyline,
       Dxf({"0", "LWPOLYLINE", "10", "0", "20", "0", "42", "1", "10", "2", "20", "0"})},
      {"POLYLINE", ReadPolyline,
       Dxf({"0", "POLYLINE", "0", "VERTEX", "10", "0", "20", "0", "42", "-1", "0", "VERTEX",
            "10", "2", "20", "0", "0", "SEQEND"})},
      {"ELLIPSE", ReadEllipse, Dxf({"0", "ELLIPSE", "11", "3", "21", "0", "40", "0.5"})},
      {"SPLINE", ReadSpline,
       Dxf({"0", "SPLINE", "11", "0", "21", "0", "11", "5", "21", "4", "11", "9", "21", "0"})},
      {"HATCH", ReadHatch,
       Dxf({"0", "HATCH", "70", "1", "91", "1", "92", "1", "93", "1", "72", "2", "10", "0",
            "20", "0", "40", "1", "50", "0", "51", "360", "73", "1", "97", "0"})},
  };
  // clang-format on
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const std::string text = k.text + Dxf({"0", "ENDSEC"});
    EntityReading fresh(text);
    ASSERT_EQ(fresh.Read(k.reader), 1);
    const uint32_t needed = fresh.state()->loadPoints;
    ASSERT_GT(needed, 10u);
    EXPECT_EQ(needed, Vertices(fresh.Record(0)).size());
    for (uint32_t left : {needed, needed - 1}) {
      EntityReading r(text);
      r.state()->loadPoints = kDxfMaxLoadPoints - left;
      EXPECT_EQ(r.Read(k.reader), left == needed ? 1 : 0) << left;
      if (left == needed) {
        EXPECT_EQ(r.state()->loadPoints, kDxfMaxLoadPoints);
      } else {
        EXPECT_EQ(GetErrorStatus(), 3);
      }
    }
  }
}

TEST(ReadPolyline, ClosingBulgeAndBulgesUnderAMirror) {
  // A closed square whose last vertex bulges back to the first: the arc's points come
  // after the last vertex. Under a mirror in x the arc is drawn first, then placed.
  const std::string square = Dxf(
      {"0",  "POLYLINE", "70", "1", "0",  "VERTEX", "10", "0",      "20", "0",     "0", "VERTEX",
       "10", "1",        "20", "0", "0",  "VERTEX", "10", "1",      "20", "1",     "0", "VERTEX",
       "10", "0",        "20", "1", "42", "1",      "0",  "SEQEND", "0",  "ENDSEC"});
  const DxfInsert mirror = MakeInsert(0, 0, 0, 0, -1, 1, 0);
  for (const DxfInsert* placement : {static_cast<const DxfInsert*>(nullptr), &mirror}) {
    EntityReading r(square);
    ASSERT_EQ(r.Read(ReadPolyline, placement), 1);
    std::vector<Pnt3d> v = Vertices(r.Record(0));
    const double sx = placement ? -1.0 : 1.0;
    ASSERT_EQ(v.size(), static_cast<size_t>(4 + MakeBulgeArc({0, 1}, {0, 0}, 1).chords - 1));
    EXPECT_EQ(v[3].x, 0.0);
    EXPECT_EQ(v[3].y, 1.0);
    // (0, 1) to (0, 0) counter-clockwise: the half circle left of x = 0.
    for (size_t i = 4; i < v.size(); ++i) {
      EXPECT_LT(v[i].x * sx, 0.0);
      EXPECT_NEAR(std::hypot(v[i].x, v[i].y - 0.5), 0.5, 1e-12);
    }
    EXPECT_NEAR(placement ? r.state()->extMax.x : r.state()->extMin.x, -0.5 * sx, 1e-3);
  }
}

TEST(ReadPolyline, Failures) {
  const struct {
    const char* name;
    std::string text;
    uint32_t faultOps;
    int32_t faultAt;
    int32_t error;
    int32_t line;  // where reading stopped
  } cases[] = {
      {"no SEQEND before the end", Dxf({"0", "POLYLINE", "0", "VERTEX", "10", "1"}), 0, 0, 2, 6},
      {"cut off in a vertex", Dxf({"0", "POLYLINE", "0", "VERTEX", "10"}), 0, 0, 2, 5},
      {"cut off in its own groups", "0\nPOLYLINE\n70\n", 0, 0, 2, 3},
      // The block is made once the vertices are counted, at the SEQEND.
      {"block not allocated", kThreeVertices, kGvzMemAlloc, 1, 3, 80},
      {"block not locked", kThreeVertices, kGvzMemLock, 2, 3, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntityReading r(c.text, 1);
    GvzMemStats before = GvzMemGetStats();
    if (c.faultOps != 0) GvzMemFailNth(c.faultOps, c.faultAt);  // the table's lock is 1
    EXPECT_EQ(r.Read(ReadPolyline), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    GvzMemFailNth(0, 0);
    EXPECT_EQ(r.StopLine(), c.line);
    DxfEntity e = r.Record(0);
    if (c.error == 3) {
      EXPECT_EQ(+e.attachData, nullptr);
      EXPECT_EQ(GvzMemGetStats().liveBlocks, before.liveBlocks) << "no block left behind";
    }
    EXPECT_EQ(GvzMemGetStats().liveLocks - before.liveLocks, e.attachData ? 1 : 0);
  }
}

}  // namespace
