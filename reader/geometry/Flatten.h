// Curves as chords: arcs from bulges, circular and elliptic arcs and B-splines become
// points that a polyline record joins. Pure functions; none allocates or fails.
//
// The flattening rule (FlattenTolerance), the same for every curve a reader draws:
// - the tolerance of a curve is the diagonal of its own bounding box, in its own
//   coordinates, divided by 2000; for a spline the box is that of its control points
//   (or of its fit points when it has none); for a bulge, that of its arc piece;
// - the chords are chosen so that no point of the curve lies further from them than the
//   tolerance: circular arcs by the sagitta, r (1 - cos(step / 2)) <= tolerance;
//   elliptic arcs by the same bound on the major radius; splines by adaptive halving of
//   each knot span (cut in four first) until three samples of every piece lie within 3/4
//   of the tolerance of its chord;
// - a curve that lies within the tolerance of a line is that line: a bulge whose sagitta
//   is within it is its chord, an ellipse whose shorter axis is within it its longer
//   axis (its ends and where it turns back);
// - every arc piece has at least one chord, and no curve has more than kFlattenMaxPoints
//   points (a curve that would need more is drawn with that many, evenly spread).
// A curve inside the drawing thus deviates by at most 1/2000 of the drawing's extent, and
// every curve is drawn alike wherever it stands (a full circle in 60 chords).
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"

constexpr double kFlattenDivisor = 2000.0;
constexpr int32_t kFlattenMaxPoints = 4096;
constexpr int32_t kFlattenMaxDegree = 15;  // splines of a higher degree draw their control polygon

// The tolerance of a curve whose own box runs from (minX, minY) to (maxX, maxY).
double FlattenTolerance(double minX, double minY, double maxX, double maxY);

// Angles are degrees throughout, as the portable sine, cosine and arc tangent take them.

// Circular arc around `centre` of `radius`, from `start` over `sweep` degrees (negative:
// clockwise). The number of chords by the rule, 1 to kFlattenMaxPoints - 1.
int32_t ArcChordCount(double radius, double start, double sweep);
// Writes ArcChordCount + 1 points, both ends included; returns that number.
int32_t FlattenArc(Pnt2d centre, double radius, double start, double sweep, Pnt2d* out);

// The arc of a polyline segment from p to q with DXF bulge b (tan of a quarter of its
// sweep; positive is counter-clockwise), split into `chords` by the rule: 1 when it is
// drawn as the straight chord (bulge 0, p equal to q, values that make no arc, or an arc
// that lies within the tolerance of its chord). Its points are computed from the chord,
// not from a centre that may lie far away. Every polyline, LWPOLYLINE and HATCH path
// expands its bulges through this one pair.
struct DxfBulgeArc {
  int32_t chords;
  Pnt2d p;
  Pnt2d chord;  // q - p
  double half;  // half the sweep, degrees, signed
  double cosHalf;
  double sinHalf;
};
DxfBulgeArc MakeBulgeArc(Pnt2d p, Pnt2d q, double bulge);
// Point k of the arc, 0 < k < chords (point 0 is p; point `chords` is q, which the caller
// takes exactly as the drawing gives it).
Pnt2d BulgeArcPoint(const DxfBulgeArc& arc, int32_t k);

// Elliptic arc around `centre` with major axis end `major` (relative to the centre), minor
// to major ratio `ratio`, from parameter `start` to `end` (degrees, counter-clockwise; an
// end not after the start adds one turn, equal ones draw the whole ellipse).
int32_t EllipseChordCount(Pnt2d major, double ratio, double start, double end);
// Writes EllipseChordCount + 1 points, both ends included; returns that number.
int32_t FlattenEllipse(Pnt2d centre, Pnt2d major, double ratio, double start, double end,
                       Pnt2d* out);

enum DxfSplineFlags : int32_t {
  kSplineClosed = 1,
  kSplinePeriodic = 2,
  kSplineRational = 4,
};

// A SPLINE as read: control points with knots and (when rational) weights, or fit points
// with the directions of its end tangents ((0, 0) where the drawing gives none).
struct DxfSplineCurve {
  int32_t degree;
  int32_t flags;
  const double* knots;
  int32_t knotCount;
  const Pnt2d* control;
  const double* weights;  // controlCount of them, or null for weight 1
  int32_t controlCount;
  const Pnt2d* fit;
  int32_t fitCount;
  Pnt2d startTangent = {0.0, 0.0};
  Pnt2d endTangent = {0.0, 0.0};
};

// The doubles of work that FlattenSpline needs for a spline of n fit points.
constexpr uint64_t SplineFitWork(uint64_t n) { return 6 * (n + 1); }

// Writes the spline's points into `out`, which holds kFlattenMaxPoints; returns their
// number (0 when the spline has no point at all). With control points: the rational
// B-spline over its knots (clamped uniform knots when the file's do not fit; a closed
// spline whose control points and knots do not wrap is wrapped). With fit points alone:
// the cubic through them that CAD programs build, by global interpolation over chord-
// length parameters with the end tangents (estimated where not given), and back to the
// first point when closed; `work` holds SplineFitWork(fitCount) doubles (it may be null
// for a spline without fit points).
int32_t FlattenSpline(const DxfSplineCurve& spline, Pnt2d* out, double* work);
