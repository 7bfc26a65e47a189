// The boundary paths of a HATCH, flattened by the flattening rule: a polyline path (with
// its bulges) or an edge path (lines, circular and elliptic arcs, splines).
#include "reader/entities/HatchPaths.h"

#include <cmath>

#include "reader/geometry/Flatten.h"

namespace {

// The bit of a boundary path's flags (group 92) that makes it a polyline path (vertices
// with bulges); without it the path is a list of edges.
constexpr int32_t kPathPolyline = 2;

// The edge types of an edge path (group 72).
enum HatchEdgeType : int32_t {
  kEdgeLine = 1,
  kEdgeCircularArc = 2,
  kEdgeEllipticArc = 3,
  kEdgeSpline = 4,
};

// The start and signed sweep, in degrees, of an edge arc: a clockwise edge (group 73 = 0)
// stores its angles mirrored (360 - angle).
void EdgeSweep(double start, double end, int ccw, double* from, double* sweep) {
  double span = std::fmod(end - start, 360.0);
  if (!(span > 0.0)) span += 360.0;
  if (!std::isfinite(span)) span = 360.0;
  *from = ccw ? start : -start;
  *sweep = ccw ? span : -span;
}

// The groups of a line, circular arc or elliptic arc edge, each taken where it stands
// next, up to the next edge.
struct EdgeGroups {
  Pnt2d point{0, 0};            // 10, 20: a line's start, an arc's centre
  Pnt2d second{0, 0};           // 11, 21: a line's end, an ellipse's major axis end (from
                                // its centre)
  double length = 0;            // 40: an arc's radius, an ellipse's minor to major ratio
  double startAngle = 0;        // 50, degrees
  double endAngle = 360;        // 51
  double counterClockwise = 1;  // 73: 0 for a clockwise arc, whose angles are mirrored
};

EdgeGroups TakeEdgeGroups(HatchGroups* in) {
  EdgeGroups e;
  while (in->next < in->count) {
    const HatchGroup& g = in->group[in->next];
    double* slot = nullptr;
    switch (g.code) {
      case 10: slot = &e.point.x; break;
      case 20: slot = &e.point.y; break;
      case 11: slot = &e.second.x; break;
      case 21: slot = &e.second.y; break;
      case 40: slot = &e.length; break;
      case 50: slot = &e.startAngle; break;
      case 51: slot = &e.endAngle; break;
      case 73: slot = &e.counterClockwise; break;
      default: break;
    }
    if (slot == nullptr) break;
    *slot = g.value;
    ++in->next;
  }
  return e;
}

// A spline edge: 94 degree, 73 rational, 74 periodic, 95 knots, 96 control points, the
// knots (40), the control points (10, 20, and 42 weights when rational), then maybe 97 fit
// points (11, 21) and 12, 22, 13, 23 tangents. Its points into `curve`, their number into
// *n.
int SplineEdgePoints(HatchGroups* in, Pnt2d* curve, int32_t* n) {
  *n = 0;
  int32_t degree = in->TakeInt(94, 3);
  int rational = in->Take(73, 0) != 0.0;
  int periodic = in->Take(74, 0) != 0.0;
  int32_t knots = in->TakeCount(95);
  int32_t control = in->TakeCount(96);
  uint32_t have = in->count - in->next;
  if (static_cast<uint32_t>(knots) > have || static_cast<uint32_t>(control) > have) {
    return 1;  // counts the data cannot hold: nothing to draw
  }
  uint32_t bytes = static_cast<uint32_t>(knots) * sizeof(double) +
                   static_cast<uint32_t>(control) * (sizeof(Pnt2d) + sizeof(double));
  auto* scratch = static_cast<unsigned char*>(DxfAllocLocked(bytes == 0 ? 1 : bytes));
  if (scratch == nullptr) return DxfFail(kDxfOutOfMemory);
  auto* points = reinterpret_cast<Pnt2d*>(scratch);
  auto* knotValues = reinterpret_cast<double*>(points + control);
  auto* weights = knotValues + knots;
  int32_t k = 0;
  while (k < knots && in->At(40)) knotValues[k++] = in->Take(40, 0);
  int32_t c = 0;
  while (c < control && in->At(10)) {
    points[c].x = in->Take(10, 0);
    points[c].y = in->Take(20, 0);
    weights[c] = in->Take(42, 1.0);
    ++c;
  }
  DxfSplineCurve spline{
      degree,     (periodic ? kSplinePeriodic : 0) | (rational ? kSplineRational : 0),
      knotValues, k,
      points,     rational ? weights : nullptr,
      c,          nullptr,
      0};
  *n = FlattenSpline(spline, curve, nullptr);
  DxfFreeLocked(scratch);
  // Fit data and tangents, not needed once there are control points.
  if (in->At(97)) {
    int32_t fit = in->TakeCount(97);
    for (int32_t f = 0; f < fit && (in->At(11) || in->At(21)); ++f) {
      in->Take(11, 0);
      in->Take(21, 0);
    }
  }
  while (in->At(12) || in->At(22) || in->At(13) || in->At(23)) ++in->next;
  return 1;
}

// Reverses points[0 .. n).
void ReversePoints(Pnt2d* points, int32_t n) {
  for (int32_t a = 0, b = n - 1; a < b; ++a, --b) {
    Pnt2d t = points[a];
    points[a] = points[b];
    points[b] = t;
  }
}

// The points of a line, circular arc or elliptic arc edge into `curve`; their number.
int32_t EdgePoints(int32_t type, const EdgeGroups& e, Pnt2d* curve) {
  const int counterClockwise = e.counterClockwise != 0.0;
  double from = 0.0;
  double sweep = 0.0;
  switch (type) {
    case kEdgeLine:
      curve[0] = e.point;
      curve[1] = e.second;
      return 2;
    case kEdgeCircularArc:
      EdgeSweep(e.startAngle, e.endAngle, counterClockwise, &from, &sweep);
      return FlattenArc(e.point, e.length, from, sweep, curve);
    case kEdgeEllipticArc: {
      EdgeSweep(e.startAngle, e.endAngle, 1, &from, &sweep);
      // Angles become the ellipse's parameters; a clockwise edge runs the other way.
      double ratio = e.length;
      auto param = [ratio](double a) {
        double s;
        double c;
        GvzSinCosDegrees(a, &s, &c);
        return GvzAtan2Degrees(s / ratio, c);
      };
      double t0 = param(counterClockwise ? e.startAngle : -e.endAngle);
      double t1 = param(counterClockwise ? e.endAngle : -e.startAngle);
      if (std::fabs(sweep) >= 360.0) t1 = t0;  // the whole ellipse
      int32_t n = FlattenEllipse(e.point, e.second, ratio, t0, t1, curve);
      if (!counterClockwise) ReversePoints(curve, n);
      return n;
    }
    default: return 0;  // an edge of no known type draws nothing
  }
}

// The contour that an edge path is drawing: where it began, and its box so far.
struct Contour {
  uint32_t start = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;

  void Extend(const Pnt2d* p, int32_t n, int fresh) {
    for (int32_t k = 0; k < n; ++k) {
      if (fresh && k == 0) {
        minX = maxX = p[0].x;
        minY = maxY = p[0].y;
        continue;
      }
      minX = std::fmin(minX, p[k].x);
      maxX = std::fmax(maxX, p[k].x);
      minY = std::fmin(minY, p[k].y);
      maxY = std::fmax(maxY, p[k].y);
    }
  }
};

int Near(Pnt2d a, Pnt2d b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

int AddEdgePath(HatchGroups* in, Pnt2d* curve, HatchPaths* paths) {
  PointList* out = &paths->points;
  Contour contour;
  contour.start = out->size();
  int32_t edges = in->TakeCount(93);
  for (int32_t k = 0; k < edges && in->At(72); ++k) {
    int32_t type = in->TakeInt(72, 0);
    int32_t n = 0;
    if (type == kEdgeSpline) {
      if (!SplineEdgePoints(in, curve, &n)) return 0;
    } else {
      n = EdgePoints(type, TakeEdgeGroups(in), curve);
    }
    if (n == 0) continue;
    // An edge that starts away from the end of a contour closed on itself begins the
    // next contour (within the flattening tolerance of the contour drawn).
    const uint32_t end = out->size();
    const int fresh = end == contour.start;
    if (!fresh) {
      const double tolerance =
          FlattenTolerance(contour.minX, contour.minY, contour.maxX, contour.maxY);
      const Pnt2d last = out->data()[end - 1];
      if (Near(last, out->data()[contour.start], tolerance) && !Near(curve[0], last, tolerance)) {
        if (!paths->loopEnds.Append(end)) return 0;
        contour.start = end;
      }
    }
    contour.Extend(curve, n, end == contour.start);
    if (!out->AddAll(curve, n)) return 0;
  }
  return 1;
}

int AddPolylinePath(HatchGroups* in, PointList* out) {
  int hasBulge = in->Take(72, 0) != 0.0;
  in->Take(73, 1);  // closed: a boundary always is
  int32_t count = in->TakeCount(93);
  Pnt2d first{0, 0};
  Pnt2d previous{0, 0};
  double bulge = 0.0;
  int32_t k = 0;
  auto arcTo = [&](Pnt2d q) {
    const DxfBulgeArc arc = MakeBulgeArc(previous, q, bulge);
    for (int32_t j = 1; j < arc.chords; ++j) {
      if (!out->Add(BulgeArcPoint(arc, j))) return 0;
    }
    return out->Add(q);
  };
  for (; k < count && in->At(10); ++k) {
    Pnt2d p{in->Take(10, 0), in->Take(20, 0)};
    if (k == 0) {
      first = p;
      if (!out->Add(p)) return 0;
    } else if (!arcTo(p)) {
      return 0;
    }
    bulge = hasBulge ? in->Take(42, 0) : 0.0;
    previous = p;
  }
  // Back to the first point along the last bulge; the closing point itself is implied.
  if (k > 1 && bulge != 0.0) {
    if (!arcTo(first)) return 0;
  }
  return 1;
}

}  // namespace

int ReadBoundaryPath(HatchGroups* in, Pnt2d* curve, HatchPaths* paths) {
  PointList* out = &paths->points;
  out->BeginLoop();
  while (in->next < in->count && in->group[in->next].code != 92 && in->group[in->next].code != 75) {
    ++in->next;
  }
  if (in->At(92)) {
    int32_t flags = in->TakeInt(92, 0);
    int result =
        (flags & kPathPolyline) != 0 ? AddPolylinePath(in, out) : AddEdgePath(in, curve, paths);
    if (!result) return 0;
  }
  const uint32_t start = out->loopStart();
  const uint32_t end = out->size();
  const Pnt2d* p = out->data();
  if (end - start > 1 && p[start].x == p[end - 1].x && p[start].y == p[end - 1].y) {
    out->Truncate(end - 1);
  }
  // The path's last contour ends with it (the whole path, for a path of one contour).
  return paths->loopEnds.Append(out->size()) && paths->pathEnds.Append(out->size());
}
