// A drawing written by another program (ezdxf, tests/data/ezdxf/make_kinds.py) of the
// kinds drawn with the records of others: meshes, MLINE, MULTILEADER, IMAGE, WIPEOUT,
// TRACE, HELIX, ATTDEF and MTEXT in columns. The records must be what that program makes
// of them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DrawingRecords.h"

namespace {

// Absolute, in drawing units. The CURVE branch allows more: 0.01 off the reference line and 1e-3
// at the last point.
constexpr double kTolerance = 1e-6;

// Takes a count and then that many x y pairs, so "3 0 0 4 0 4 3" gives three points. The count
// must not be negative, since it becomes the vector's size.
std::vector<Pnt2d> ReadPoints(std::istringstream& in) {
  int n = 0;
  in >> n;
  std::vector<Pnt2d> points(static_cast<size_t>(n));
  for (Pnt2d& p : points) in >> p.x >> p.y;
  return points;
}

// Holds only for a kDxfPolyline record, so callers assert the kind first.
const DxfPolylineHead& HeadOf(const DxfEntity& e) {
  return *static_cast<const DxfPolylineHead*>(e.attachData);
}

std::vector<Pnt3d> Vertices(const DxfEntity& e) {
  const auto* bytes = static_cast<const unsigned char*>(e.attachData);
  std::vector<Pnt3d> v;
  for (int k = 0; k < HeadOf(e).vertexCount; ++k) {
    // The head fills the first slot of the block, so vertex k lies k + 1 slots in. The step is
    // counted in bytes, by the record size and not by sizeof(DxfVertex).
    v.push_back(reinterpret_cast<const DxfVertex*>(bytes + kDxfPolyRecordSize * (k + 1))->position);
  }
  return v;
}

// Compares x and y only, as the expectations carry no z.
void ExpectSame(const Pnt3d& got, const Pnt2d& want, double tolerance = kTolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

// With fewer than two points there is no segment and the result stays HUGE_VAL, which fails any
// upper bound.
double DistanceToPolyline(const Pnt3d& p, const std::vector<Pnt2d>& line) {
  double best = HUGE_VAL;
  for (size_t k = 0; k + 1 < line.size(); ++k) {
    const Pnt2d a = line[k], b = line[k + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    // Keeps the foot of the perpendicular on the segment. From (0, 0) to (4, 0), the point (7, 4)
    // gives t = 28 / 16 = 1.75, cut to 1, and so a distance of 5 to the end point.
    t = std::fmin(1.0, std::fmax(0.0, t));
    best = std::fmin(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

const DxfTextData& TextOf(const DxfEntity& e) {
  return *static_cast<const DxfTextData*>(e.attachData);
}

// Walks the expectation lines and the records in step: i is the next record not yet matched, and
// each line except COLUMN takes one. The order of the lines is therefore part of what is tested.
TEST(EzdxfKinds, TheRecordsOfEachKind) {
  const std::string dir = std::string(GVZ_TEST_DATA) + "/ezdxf/";
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), ReadFileBytes(dir + "kinds_r2018.dxf")), 1);
  EXPECT_EQ(state->entityCapacity, state->entityCount);
  Entities records(state.get());
  std::ifstream file(dir + "kinds_r2018.expected");
  std::string line;
  int i = 0;
  int lines = 0;
  while (std::getline(file, line)) {
    SCOPED_TRACE(line.substr(0, 60));
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    // Counted because an expectation file that cannot be opened would skip the loop without a
    // failure; the check after the loop catches that.
    ++lines;
    if (kind == "COLUMN") {
      // A line of an MTEXT's column, among the records that remain.
      double x;
      std::string word;
      in >> x >> word;
      bool found = false;
      // Searches from i without moving it, so several COLUMN lines can look through the same
      // records. Every text that begins with the word must have this x, not just the first one
      // found.
      for (int k = i; k < records.count(); ++k) {
        const DxfEntity& e = records.at(k);
        if (e.kind != kDxfText || std::string(TextOf(e).text).rfind(word, 0) != 0) continue;
        EXPECT_NEAR(TextOf(e).secondPoint.x, x, kTolerance);
        found = true;
      }
      EXPECT_TRUE(found);
      continue;
    }
    ASSERT_LT(i, records.count());
    // i moves on here, so the branches below reach this same record as i - 1.
    const DxfEntity& e = records.at(i++);
    if (kind == "TEXT" || kind == "TEXT_LINE") {
      ASSERT_EQ(e.kind, kDxfText);
      std::string text;
      if (kind == "TEXT") {
        Pnt2d p;
        in >> p.x >> p.y >> text;
        ExpectSame(TextOf(e).firstPoint, p);
      } else {
        // Read only to step over it: a TEXT_LINE is checked for its text, not its place.
        int k;
        in >> k >> text;
      }
      EXPECT_EQ(std::string(TextOf(e).text), text);
    } else if (kind == "FACE") {
      ASSERT_EQ(e.kind, kDxf3DFace);
      const std::vector<Pnt2d> want = ReadPoints(in);
      // A fourth corner on the third (in the drawing's plane) makes a triangle.
      const bool triangle = want.size() == 3 ||
                            (want.size() == 4 && want[2].x == want[3].x && want[2].y == want[3].y);
      EXPECT_EQ(+e.payload.face.pointCount, triangle ? 3 : 4);
      // For a triangle the repeated corner is left out: (0, 0) (4, 0) (4, 3) (4, 3) expects a
      // point count of 3 and compares the first three.
      for (size_t k = 0; k < (triangle ? 3u : want.size()); ++k) {
        ExpectSame(records.point(i - 1, offsetof(Dxf3DFacePayload, corners) + sizeof(Pnt3d) * k),
                   want[k]);
      }
    } else if (kind == "SOLID" || kind == "ARROW") {
      ASSERT_EQ(e.kind, kDxfSolid);
      const std::vector<Pnt2d> want = ReadPoints(in);
      for (size_t k = 0; k < want.size(); ++k) {
        ExpectSame(records.point(i - 1, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d) * k),
                   want[k]);
      }
    } else if (kind == "POLYLINE" || kind == "CLOSED" || kind == "LEADER") {
      ASSERT_EQ(e.kind, kDxfPolyline);
      const std::vector<Pnt2d> want = ReadPoints(in);
      const std::vector<Pnt3d> got = Vertices(e);
      ASSERT_EQ(got.size(), want.size());
      // Compares the whole flags value, so any bit beyond the closed one fails too.
      EXPECT_EQ(HeadOf(e).flags, kind == "CLOSED" ? 1 : 0);
      // A leader starts at its arrow's base, on its first segment.
      for (size_t k = kind == "LEADER" ? 1 : 0; k < want.size(); ++k) ExpectSame(got[k], want[k]);
      if (kind == "LEADER") {
        EXPECT_LT(DistanceToPolyline(got[0], {want[0], want[1]}), kTolerance);
      }
    } else if (kind == "CURVE") {
      ASSERT_EQ(e.kind, kDxfPolyline);
      const std::vector<Pnt2d> want = ReadPoints(in);
      // The vertex count is not compared, because the two programs may divide a curve differently;
      // each vertex must only lie near the reference line.
      for (const Pnt3d& p : Vertices(e)) EXPECT_LT(DistanceToPolyline(p, want), 0.01);
      ExpectSame(Vertices(e).front(), want.front());
      ExpectSame(Vertices(e).back(), want.back(), 1e-3);
    } else {
      ADD_FAILURE() << "unknown expectation";
    }
  }
  // What is left are the lines of the columns' MTEXT.
  EXPECT_GT(lines, 0);
  // Starts where the matched lines ended, so a surplus record of any other kind fails here with
  // its index.
  for (int k = i; k < records.count(); ++k) EXPECT_EQ(records.at(k).kind, kDxfText) << k;
}

}  // namespace
