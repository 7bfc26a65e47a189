// Curves against another program: the polyline records of LWPOLYLINEs, ELLIPSEs, SPLINEs
// (by control points, Bezier chains and fit points with and without end tangents) and
// HATCH paths (at top level and in turned, scaled and mirrored blocks) follow the curves
// that ezdxf draws of the same drawing (tests/data/ezdxf/make_curves.py), both ways: the
// curve stays within its tolerance of the chords and every drawn point lies on it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/DxfMemory.h"
#include "reader/geometry/Flatten.h"
#include "tests/support/TestSupport.h"

namespace {

struct Curve {
  double tolerance;
  std::vector<Pnt2d> points;
};

double SegmentDistance(Pnt2d a, Pnt2d b, Pnt2d p) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The distance of p from the polyline (closed: with its closing chord).
double PolylineDistance(const std::vector<Pnt2d>& line, bool closed, Pnt2d p) {
  double best = INFINITY;
  for (size_t k = 0; k + 1 < line.size(); ++k) {
    best = std::fmin(best, SegmentDistance(line[k], line[k + 1], p));
  }
  if (closed && line.size() > 2) best = std::fmin(best, SegmentDistance(line.back(), line[0], p));
  return best;
}

double Size(const std::vector<Pnt2d>& points) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const Pnt2d& p : points) {
    minX = std::fmin(minX, p.x);
    minY = std::fmin(minY, p.y);
    maxX = std::fmax(maxX, p.x);
    maxY = std::fmax(maxY, p.y);
  }
  return std::hypot(maxX - minX, maxY - minY);
}

TEST(EzdxfCurves, PolylineRecordsFollowTheCurvesWithinTheirTolerance) {
  const std::string base = std::string(GVZ_TEST_DATA) + "/ezdxf/curves_r2000";
  std::vector<Curve> expected;
  std::istringstream lines(ReadFileBytes(base + ".expected"));
  std::string word;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    fields >> word;
    ASSERT_EQ(word, "CURVE");
    Curve c;
    size_t n = 0;
    fields >> c.tolerance >> n;
    c.points.resize(n);
    for (Pnt2d& p : c.points) fields >> p.x >> p.y;
    expected.push_back(c);
  }
  ASSERT_EQ(expected.size(), 19u);

  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), ReadFileBytes(base + ".dxf")), 1) << GetErrorStatus();
  ASSERT_EQ(state->entityCount, static_cast<int32_t>(expected.size()));
  DxfLockGuard lock(state->entityTable);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    DxfEntity e;
    std::memcpy(&e, static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * i, sizeof e);
    ASSERT_EQ(+e.kind, kDxfPolyline);
    const auto* head = static_cast<const DxfPolylineHead*>(e.attachData);
    std::vector<Pnt2d> drawn;
    for (int32_t k = 0; k < head->vertexCount; ++k) {
      drawn.push_back(Pnt2d{head->vertices[k].position.x, head->vertices[k].position.y});
    }
    const Curve& c = expected[i];
    const bool closed = head->flags == 1;
    const double size = Size(c.points);
    // A polyline of arcs has a tolerance per arc: at most that of the whole curve.
    const double tolerance = c.tolerance > 0 ? c.tolerance : size / kFlattenDivisor;
    double far = 0;
    for (const Pnt2d& p : c.points) far = std::fmax(far, PolylineDistance(drawn, closed, p));
    EXPECT_LE(far, tolerance * 1.01 + 1e-9) << "the curve strays from the chords";
    // Every drawn point lies on the curve, give or take the chords between ezdxf's points.
    double off = 0;
    const bool curveClosed = Size({c.points.front(), c.points.back()}) < 1e-9;
    for (const Pnt2d& p : drawn) off = std::fmax(off, PolylineDistance(c.points, curveClosed, p));
    EXPECT_LE(off, size / kFlattenDivisor) << "a drawn point is off the curve";
  }
}

}  // namespace
