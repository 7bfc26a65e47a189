// Curves as chords: each stays within its tolerance of the true curve, with no more
// chords than that needs; bulges, ellipses and splines land where the curve is.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "reader/geometry/Flatten.h"

namespace {

constexpr double kPi = 3.14159265358979323846;  // for the reference curves' std::cos
constexpr double kRadian = kPi / 180.0;

double SegmentDistance(Pnt2d a, Pnt2d b, Pnt2d p) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The furthest that a dense walk along the curve comes from the drawn chords.
double Deviation(const std::function<Pnt2d(double)>& curve, const std::vector<Pnt2d>& drawn) {
  double worst = 0.0;
  const int samples = 3000;
  for (int i = 0; i <= samples; ++i) {
    Pnt2d p = curve(static_cast<double>(i) / samples);
    double best = INFINITY;
    for (size_t k = 0; k + 1 < drawn.size(); ++k) {
      best = std::fmin(best, SegmentDistance(drawn[k], drawn[k + 1], p));
    }
    worst = std::fmax(worst, best);
  }
  return worst;
}

double BoxTolerance(const std::function<Pnt2d(double)>& curve) {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (int i = 0; i <= 20000; ++i) {
    Pnt2d p = curve(i / 20000.0);
    minX = std::fmin(minX, p.x);
    minY = std::fmin(minY, p.y);
    maxX = std::fmax(maxX, p.x);
    maxY = std::fmax(maxY, p.y);
  }
  return FlattenTolerance(minX, minY, maxX, maxY);
}

TEST(Flatten, ToleranceIsTheBoxDiagonalOver2000) {
  EXPECT_DOUBLE_EQ(FlattenTolerance(-1, -2, 2, 2), 5.0 / 2000.0);
}

TEST(Flatten, ArcsStayWithinToleranceWithNoChordToSpare) {
  // Clockwise arcs (the last two among them) take the count of their own box, not of its
  // mirror image's.
  const struct {
    double radius, start, sweep;
  } cases[] = {
      {10, 0, 360},   {10, 17, 90}, {1e-3, 57, -180}, {5e6, -115, 0.5}, {2, 0, 6e-3},
      {3, 286, -360}, {1, 29, 172}, {1, 1, -195},     {1, 4, -50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius << " " << c.start << " " << c.sweep);
    std::vector<Pnt2d> drawn(kFlattenMaxPoints);
    int32_t n = FlattenArc(Pnt2d{7, -3}, c.radius, c.start, c.sweep, drawn.data());
    ASSERT_EQ(n, ArcChordCount(c.radius, c.start, c.sweep) + 1);
    drawn.resize(static_cast<size_t>(n));
    auto curve = [&](double u) {
      double a = (c.start + c.sweep * u) * kRadian;
      return Pnt2d{7 + c.radius * std::cos(a), -3 + c.radius * std::sin(a)};
    };
    double tolerance = BoxTolerance(curve);
    EXPECT_LE(Deviation(curve, drawn), tolerance * 1.001);
    // One chord fewer would stray beyond the tolerance.
    if (n > 2) {
      double step = std::fabs(c.sweep) / (n - 2) * kRadian;
      EXPECT_GT(c.radius * (1 - std::cos(step / 2)), tolerance * 0.999);
    }
    EXPECT_NEAR(drawn.front().x, curve(0).x, 1e-9 * c.radius);
    EXPECT_NEAR(drawn.back().y, curve(1).y, 1e-9 * c.radius);
  }
  EXPECT_EQ(ArcChordCount(10, 0, 360), 60);  // a full circle: 60 chords at any size
  EXPECT_EQ(ArcChordCount(0.001, 0, 360), 60);
  EXPECT_EQ(ArcChordCount(0, 0, 1), 1);
  EXPECT_EQ(ArcChordCount(NAN, 0, 1), 1);
}

// The points of a bulge's arc as a polyline draws them: p, the inner points, q.
std::vector<Pnt2d> BulgePoints(Pnt2d p, Pnt2d q, double bulge) {
  const DxfBulgeArc arc = MakeBulgeArc(p, q, bulge);
  std::vector<Pnt2d> points = {p};
  for (int32_t k = 1; k < arc.chords; ++k) points.push_back(BulgeArcPoint(arc, k));
  points.push_back(q);
  return points;
}

TEST(Flatten, BulgeSignAndSize) {
  // From (0, 0) to (2, 0): bulge 1 is the half circle below the chord (counter-clockwise),
  // -1 the one above; 0.5 rises a quarter of the chord; 0 is the chord itself.
  const struct {
    double bulge;
    double midY;  // the arc's point over the middle of the chord
  } cases[] = {{1, -1}, {-1, 1}, {0.5, -0.5}, {-0.25, 0.25}, {2, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulge);
    std::vector<Pnt2d> drawn = BulgePoints(Pnt2d{0, 0}, Pnt2d{2, 0}, c.bulge);
    double r = (1 + c.bulge * c.bulge) / (2 * std::fabs(c.bulge));
    double cy = (1 - c.bulge * c.bulge) / (2 * c.bulge);  // on the chord's left normal
    double lowest = INFINITY, highest = -INFINITY;
    for (const Pnt2d& p : drawn) {
      EXPECT_NEAR(std::hypot(p.x - 1, p.y - cy), r, 1e-12);
      lowest = std::fmin(lowest, p.y);
      highest = std::fmax(highest, p.y);
    }
    EXPECT_NEAR(c.midY < 0 ? lowest : highest, c.midY, 0.01 * std::fabs(c.midY));
  }
  EXPECT_EQ(MakeBulgeArc(Pnt2d{0, 0}, Pnt2d{2, 0}, 0.0).chords, 1);
  EXPECT_EQ(MakeBulgeArc(Pnt2d{1, 1}, Pnt2d{1, 1}, 1.0).chords, 1);
}

TEST(Flatten, ABulgeWithinTheToleranceOfItsChordIsTheChord) {
  // The sagitta of a bulge is |b| chord / 2: up to the tolerance (of the arc's own box,
  // about chord / 2000 here) the arc is its chord; beyond, it is drawn, its points on the
  // arc however far the centre lies.
  const Pnt2d p{1000, 1000};
  const Pnt2d q{1010, 1000};
  const double tolerance = 10.0 / 2000.0;
  for (double b : {1e-300, -1e-16, 1e-8, -0.9 * tolerance / 5}) {
    EXPECT_EQ(MakeBulgeArc(p, q, b).chords, 1) << b;
  }
  for (double b : {1.2 * tolerance / 5, -0.01}) {
    SCOPED_TRACE(b);
    std::vector<Pnt2d> drawn = BulgePoints(p, q, b);
    ASSERT_GT(drawn.size(), 2u);
    const double r = 10 * (1 + b * b) / (4 * std::fabs(b));
    const double cy = 1000 + 5 * (1 - b * b) / (2 * b);
    for (const Pnt2d& d : drawn) EXPECT_NEAR(std::hypot(d.x - 1005, d.y - cy), r, 1e-9 * r);
  }
}

TEST(Flatten, EllipticArcsStayWithinTolerance) {
  const struct {
    Pnt2d major;
    double ratio, start, end;
    Pnt2d startPoint;
  } cases[] = {
      {{10, 0}, 0.5, 0, 360, {10, 0}},
      {{0, 4}, 0.25, 0, 90, {0, 4}},                       // major along y: starts at its end
      {{3, 4}, 0.1, 90, 90, {-0.4, 0.3}},                  // equal parameters: the whole ellipse
      {{10, 0}, 0.5, 300, 60, {5, -5 * std::sqrt(0.75)}},  // over the seam
      {{2, 0}, 2.5, 0, 360, {2, 0}},                       // the minor axis the longer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major.x << " " << c.ratio << " " << c.start);
    std::vector<Pnt2d> drawn(kFlattenMaxPoints);
    int32_t n = FlattenEllipse(Pnt2d{0, 0}, c.major, c.ratio, c.start, c.end, drawn.data());
    ASSERT_EQ(n, EllipseChordCount(c.major, c.ratio, c.start, c.end) + 1);
    drawn.resize(static_cast<size_t>(n));
    double sweep = std::fmod(c.end - c.start, 360.0);
    if (sweep <= 0) sweep += 360.0;
    auto curve = [&](double u) {
      double t = (c.start + sweep * u) * kRadian;
      Pnt2d minor{-c.major.y * c.ratio, c.major.x * c.ratio};
      return Pnt2d{c.major.x * std::cos(t) + minor.x * std::sin(t),
                   c.major.y * std::cos(t) + minor.y * std::sin(t)};
    };
    EXPECT_LE(Deviation(curve, drawn), BoxTolerance(curve) * 1.001);
    EXPECT_NEAR(drawn.front().x, c.startPoint.x, 1e-9);
    EXPECT_NEAR(drawn.front().y, c.startPoint.y, 1e-9);
  }
  // A sliver of a thin ellipse whose tolerance underflows against its axis would need
  // more chords than a curve may have: it takes the most.
  EXPECT_EQ(EllipseChordCount(Pnt2d{1, 0}, 1e-200, 0, 1e-100), kFlattenMaxPoints - 1);
}

TEST(Flatten, AFlatEllipseIsTheLineItNearlyIs) {
  // An ellipse whose shorter axis lies within the tolerance draws as its longer axis: its
  // ends and the points where it turns back along that axis, and nothing between.
  const struct {
    const char* name;
    Pnt2d major;
    double ratio, start, end;
    std::vector<Pnt2d> points;
  } cases[] = {
      {"whole, ratio 1e-300", {5, 0}, 1e-300, 0, 360, {{5, 0}, {-5, 0}, {5, 0}}},
      {"whole, ratio 0", {0, 2}, 0, 0, 0, {{0, 2}, {0, -2}, {0, 2}}},
      {"an arc over one end", {5, 0}, 1e-9, 90, 270, {{0, 5e-9}, {-5, 0}, {0, -5e-9}}},
      {"an arc over both ends",
       {5, 0},
       1e-9,
       90,
       45,
       {{0, 5e-9}, {-5, 0}, {5, 0}, {5 * std::sqrt(0.5), 5e-9 * std::sqrt(0.5)}}},
      {"flat across its minor axis",
       {1e-12, 0},
       1e12,
       0,
       360,
       {{1e-12, 0}, {0, 1}, {0, -1}, {1e-12, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pnt2d> drawn(kFlattenMaxPoints);
    int32_t n = FlattenEllipse(Pnt2d{0, 0}, c.major, c.ratio, c.start, c.end, drawn.data());
    ASSERT_EQ(n, EllipseChordCount(c.major, c.ratio, c.start, c.end) + 1);
    ASSERT_EQ(static_cast<size_t>(n), c.points.size());
    for (size_t k = 0; k < c.points.size(); ++k) {
      EXPECT_NEAR(drawn[k].x, c.points[k].x, 1e-12) << k;
      EXPECT_NEAR(drawn[k].y, c.points[k].y, 1e-12) << k;
    }
  }
  // A thin ellipse whose minor axis lies beyond the tolerance is drawn as an ellipse.
  EXPECT_GT(EllipseChordCount(Pnt2d{5, 0}, 0.01, 0, 360), 30);
}

DxfSplineCurve Spline(int32_t degree, int32_t flags, const std::vector<double>& knots,
                      const std::vector<Pnt2d>& control, const std::vector<double>& weights) {
  return DxfSplineCurve{degree,
                        flags,
                        knots.data(),
                        static_cast<int32_t>(knots.size()),
                        control.data(),
                        weights.empty() ? nullptr : weights.data(),
                        static_cast<int32_t>(control.size()),
                        nullptr,
                        0};
}

std::vector<Pnt2d> Flattened(const DxfSplineCurve& s) {
  std::vector<Pnt2d> out(kFlattenMaxPoints);
  std::vector<double> work(SplineFitWork(static_cast<uint64_t>(s.fitCount)));
  out.resize(static_cast<size_t>(FlattenSpline(s, out.data(), work.data())));
  return out;
}

TEST(Flatten, RationalSplineDrawsTheExactCircle) {
  // A quarter of the unit circle as a rational quadratic, then the whole circle as nine
  // control points over four double knots.
  const double w = std::sqrt(0.5);
  std::vector<Pnt2d> quarter = {{1, 0}, {1, 1}, {0, 1}};
  std::vector<Pnt2d> circle = {{1, 0},   {1, 1},  {0, 1},  {-1, 1}, {-1, 0},
                               {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  std::vector<double> quarterKnots = {0, 0, 0, 1, 1, 1};
  std::vector<double> circleKnots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  std::vector<double> quarterWeights = {1, w, 1};
  std::vector<double> circleWeights = {1, w, 1, w, 1, w, 1, w, 1};
  const struct {
    DxfSplineCurve spline;
    size_t atLeast;
  } cases[] = {
      {Spline(2, kSplineRational, quarterKnots, quarter, quarterWeights), 15},
      {Spline(2, kSplineRational, circleKnots, circle, circleWeights), 60},
  };
  for (const auto& c : cases) {
    std::vector<Pnt2d> out = Flattened(c.spline);
    ASSERT_GE(out.size(), c.atLeast);
    for (const Pnt2d& p : out) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
    EXPECT_NEAR(out.front().x, 1.0, 1e-12);
    EXPECT_NEAR(out.back().x, c.spline.control[c.spline.controlCount - 1].x, 1e-12);
    EXPECT_NEAR(out.back().y, c.spline.control[c.spline.controlCount - 1].y, 1e-12);
    // The chords stay within the tolerance of the circle: that of the control box, from
    // (0, 0) or (-1, -1) to (1, 1).
    double low = c.spline.controlCount == 3 ? 0.0 : -1.0;
    double tolerance = FlattenTolerance(low, low, 1, 1);
    for (size_t k = 0; k + 1 < out.size(); ++k) {
      double midX = (out[k].x + out[k + 1].x) / 2;
      double midY = (out[k].y + out[k + 1].y) / 2;
      EXPECT_LE(1 - std::hypot(midX, midY), tolerance);
    }
  }
}

TEST(Flatten, ClosedPeriodicSplineClosesAndWrapsAlike) {
  // A uniform cubic over a square: as the file repeats the first three control points
  // with its own knots, and as a closed spline that does not repeat them.
  std::vector<Pnt2d> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<Pnt2d> repeated = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
  std::vector<Pnt2d> a = Flattened(
      Spline(3, kSplineClosed | kSplinePeriodic, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, repeated, {}));
  std::vector<Pnt2d> b = Flattened(Spline(3, kSplineClosed | kSplinePeriodic, {}, square, {}));
  ASSERT_GT(a.size(), 8u);
  ASSERT_EQ(a.size(), b.size());
  // It starts at (P0 + 4 P1 + P2) / 6 and comes back there.
  EXPECT_NEAR(a.front().x, 50.0 / 6, 1e-12);
  EXPECT_NEAR(a.front().y, 10.0 / 6, 1e-12);
  EXPECT_NEAR(a.back().x, a.front().x, 1e-12);
  EXPECT_NEAR(a.back().y, a.front().y, 1e-12);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-12);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-12);
  }
}

TEST(Flatten, OpenSplinesAndTheirFallbacks) {
  std::vector<Pnt2d> control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  // Clamped cubic: from the first control point to the last; no knots given: the same.
  std::vector<Pnt2d> a = Flattened(Spline(3, 0, {0, 0, 0, 0, 1, 1, 1, 1}, control, {}));
  std::vector<Pnt2d> b = Flattened(Spline(3, 0, {}, control, {}));
  ASSERT_GT(a.size(), 4u);
  EXPECT_EQ(a.front().x, 0.0);
  EXPECT_EQ(a.back().x, 4.0);
  EXPECT_EQ(a.back().y, 0.0);
  EXPECT_NEAR(a[a.size() / 2].y, 1.5, 0.05);  // the middle of the symmetric curve
  ASSERT_EQ(a.size(), b.size());
  // Knots that do not fit the control points (one short, one too many, going down) give
  // way to the clamped uniform ones.
  std::vector<Pnt2d> five = {{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}};
  std::vector<Pnt2d> uniform = Flattened(Spline(3, 0, {}, five, {}));
  for (const std::vector<double>& knots :
       std::vector<std::vector<double>>{{0, 0, 0, 0, 0.1, 1, 1, 1},
                                        {0, 0, 0, 0, 0.1, 1, 1, 1, 1, 1},
                                        {0, 0, 0, 0, 0.6, 0.4, 1, 1, 1}}) {
    std::vector<Pnt2d> fallback = Flattened(Spline(3, 0, knots, five, {}));
    ASSERT_EQ(fallback.size(), uniform.size()) << knots.size();
    for (size_t i = 0; i < uniform.size(); ++i) EXPECT_EQ(fallback[i].x, uniform[i].x) << i;
  }
  // Degree 1 is its control polygon; a degree the evaluation does not take, too; a closed
  // one closes.
  for (int32_t degree : {1, 40}) {
    std::vector<Pnt2d> polygon = Flattened(Spline(degree, 0, {}, control, {}));
    ASSERT_EQ(polygon.size(), 4u) << degree;
    EXPECT_EQ(polygon[2].x, 3.0);
  }
  std::vector<Pnt2d> closedPolygon = Flattened(Spline(1, kSplineClosed, {}, control, {}));
  ASSERT_EQ(closedPolygon.size(), 5u);
  EXPECT_EQ(closedPolygon.back().x, 0.0);
  std::vector<Pnt2d> seventeen;
  for (int i = 0; i < 17; ++i) seventeen.push_back(Pnt2d{static_cast<double>(i), i % 2 * 1.0});
  EXPECT_EQ(Flattened(Spline(kFlattenMaxDegree + 1, 0, {}, seventeen, {})).size(), 17u);
  // More spans than points: clamped to the most points a curve has, evenly spread.
  std::vector<Pnt2d> many;
  for (int i = 0; i < 6000; ++i) many.push_back(Pnt2d{static_cast<double>(i), i % 2 * 1.0});
  std::vector<Pnt2d> clamped = Flattened(Spline(2, 0, {}, many, {}));
  EXPECT_EQ(clamped.size(), static_cast<size_t>(kFlattenMaxPoints));
  EXPECT_NEAR(clamped.back().x, 5999.0, 1e-9);
}

TEST(Flatten, ClosedBezierChainIsDrawnPieceByPiece) {
  // A straight base and one arch of height 8.5, inner knots of full multiplicity, closed
  // by its clamped knots: each piece exactly, not the wrapped curve of a closed spline.
  const double h = 8.5 / 0.75;
  std::vector<Pnt2d> control = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, h}, {0, h}, {0, 0}};
  std::vector<Pnt2d> out = Flattened(Spline(
      3, kSplineClosed, {0, 0, 0, 0, 10, 10, 10, 45.367, 45.367, 45.367, 45.367}, control, {}));
  ASSERT_GT(out.size(), 8u);
  double top = 0.0;
  int corners = 0;
  for (const Pnt2d& p : out) {
    EXPECT_GE(p.y, 0.0);
    EXPECT_LE(p.x, 30.0);
    top = std::fmax(top, p.y);
    corners += p.x == 30.0 && p.y == 0.0;
  }
  EXPECT_NEAR(top, 8.5, 1e-12);  // the middle of the arch is one of the points
  EXPECT_EQ(corners, 1);
  EXPECT_EQ(out.back().x, 0.0);
  EXPECT_EQ(out.back().y, 0.0);
}

TEST(Flatten, FitPointsOnlyRunThroughEveryFitPoint) {
  // A repeated point is one point (a chord of no length has no direction).
  std::vector<Pnt2d> fit = {{0, 0}, {10, 5}, {20, 0}, {20, 0}, {30, 5}, {30, 30}};
  for (int32_t flags : {0, 1}) {  // open, closed
    SCOPED_TRACE(flags);
    DxfSplineCurve s{
        3, flags, nullptr, 0, nullptr, nullptr, 0, fit.data(), static_cast<int32_t>(fit.size())};
    std::vector<Pnt2d> out = Flattened(s);
    ASSERT_GT(out.size(), 2 * fit.size());
    for (const Pnt2d& p : out) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    for (const Pnt2d& f : fit) {
      int found = 0;
      for (const Pnt2d& p : out) found += p.x == f.x && p.y == f.y;
      EXPECT_GE(found, 1) << f.x << " " << f.y;
    }
    EXPECT_EQ(out.front().x, 0.0);
    EXPECT_EQ(out.back().x, flags ? 0.0 : 30.0);
    EXPECT_EQ(out.back().y, flags ? 0.0 : 30.0);
  }
}

TEST(Flatten, AClosedFitCurveRunsOnAlongAStraightSideAtItsSeam) {
  // The two chords into the seam at (0, 0) lie on the x axis: the five-point rule gives the
  // seam that direction, on both sides of it.
  std::vector<Pnt2d> fit = {{0, 0}, {10, 8}, {20, 0}, {10, -8}, {-20, 0}, {-10, 0}};
  DxfSplineCurve s{3, kSplineClosed, nullptr,
                   0, nullptr,       nullptr,
                   0, fit.data(),    static_cast<int32_t>(fit.size())};
  std::vector<Pnt2d> out = Flattened(s);
  ASSERT_GT(out.size(), 10u);
  auto degreesFromX = [](Pnt2d a, Pnt2d b) {
    return std::fabs(std::atan2(b.y - a.y, b.x - a.x)) / kRadian;
  };
  EXPECT_LT(degreesFromX(out[0], out[1]), 5.0);
  EXPECT_LT(degreesFromX(out[out.size() - 2], out.back()), 5.0);
}

}  // namespace
