// Curves as chords by the flattening rule of Flatten.h.
#include "reader/geometry/Flatten.h"

#include <cmath>

#include "platform/PortableMaths.h"

namespace {

constexpr int32_t kMaxChords = kFlattenMaxPoints - 1;
constexpr int kMaxDepth = 16;       // halvings of one spline piece, at the most
constexpr int32_t kSpanPieces = 4;  // a spline knot span is first cut into this many pieces
constexpr double kSampleMargin = 0.75;
constexpr double kTurn = 360.0;
constexpr double kHalfTurn = 180.0;

// The point at angle t of centre + a cos t + b sin t.
Pnt2d ArcPoint(Pnt2d centre, Pnt2d a, Pnt2d b, double t) {
  double s;
  double c;
  GvzSinCosDegrees(t, &s, &c);
  return Pnt2d{centre.x + a.x * c + b.x * s, centre.y + a.y * c + b.y * s};
}

// The point at angle t of the circle around `centre` of `radius`.
Pnt2d CirclePoint(Pnt2d centre, double radius, double t) {
  double s;
  double c;
  GvzSinCosDegrees(t, &s, &c);
  return Pnt2d{centre.x + radius * c, centre.y + radius * s};
}

// A box serves the tolerance alone, which takes the differences of its sides: a value
// that is not a number is passed over (as fmin and fmax do), and the sign of a zero side
// does not count, so plain comparisons do, without a library call each.
struct Box {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  void Add(double x, double y) {
    if (x < minX) minX = x;
    if (y < minY) minY = y;
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
  }
  double Tolerance() const { return FlattenTolerance(minX, minY, maxX, maxY); }
};

// The chords for a sweep when each chord may span at most `step` degrees.
int32_t ChordsForStep(double sweep, double step) {
  double chords = std::fabs(sweep) / step;
  if (!(chords > 1.0)) return 1;  // also not a number
  if (chords >= kMaxChords) return kMaxChords;
  // The ceiling of a value within (1, kMaxChords), without a library call.
  const int32_t whole = static_cast<int32_t>(chords);
  return whole < chords ? whole + 1 : whole;
}

// std::fmod(degrees, 360) exactly: the angles met here lie within two turns of 0, where
// the remainder is the value or the value less one turn (exact, by Sterbenz), without a
// library call; any other value goes to fmod.
double TurnFmod(double degrees) {
  if (degrees > -kTurn && degrees < kTurn) return degrees;
  if (degrees >= kTurn && degrees < 2.0 * kTurn) return degrees - kTurn;
  return std::fmod(degrees, kTurn);
}

// The widest step of a circle of radius r whose sagitta r (1 - cos(step / 2)) stays
// within the tolerance: 1 - cos(step / 2) = 2 sin^2(step / 4), so the step is four times
// the angle whose sine is sqrt(tolerance / 2r), which keeps its digits however small the
// tolerance is against the radius.
double SagittaStep(double radius, double tolerance) {
  double s = GvzSqrt(tolerance / (2.0 * radius));
  if (!(s < 1.0)) return kHalfTurn;
  return 4.0 * GvzAtan2Degrees(s, GvzSqrt((1.0 - s) * (1.0 + s)));
}

// Adds to `box` the points at parameter `t` of x(t) = a cos t + b sin t (+ centre) that
// lie within [start, start + sweep], for both coordinates: the extremes of a circle or an
// ellipse (a, b the axes' vectors).
void AddExtremes(Box* box, Pnt2d centre, Pnt2d a, Pnt2d b, double start, double sweep) {
  const double candidates[4] = {GvzAtan2Degrees(b.x, a.x), GvzAtan2Degrees(b.x, a.x) + kHalfTurn,
                                GvzAtan2Degrees(b.y, a.y), GvzAtan2Degrees(b.y, a.y) + kHalfTurn};
  for (double t : candidates) {
    double d = TurnFmod(t - start);
    if (d < 0.0) d += kTurn;
    if (d <= sweep) {
      Pnt2d p = ArcPoint(centre, a, b, t);
      box->Add(p.x, p.y);
    }
  }
}

// The box of the elliptic (or circular) arc centre + a cos t + b sin t over the sweep.
Box ArcBox(Pnt2d centre, Pnt2d a, Pnt2d b, double start, double sweep) {
  Box box;
  Pnt2d first = ArcPoint(centre, a, b, start);
  Pnt2d last = ArcPoint(centre, a, b, start + sweep);
  box.Add(first.x, first.y);
  box.Add(last.x, last.y);
  AddExtremes(&box, centre, a, b, start, sweep);
  return box;
}

// Distance of point m from the chord a-b (from a when the chord has no length).
double ChordDistance(Pnt2d a, Pnt2d b, Pnt2d m) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double length = GvzHypot(dx, dy);
  if (!(length > 0.0)) return GvzHypot(m.x - a.x, m.y - a.y);
  return std::fabs((m.x - a.x) * dy - (m.y - a.y) * dx) / length;
}

// Collects the points of a flattened curve; `full` once the output would overflow.
struct Emitter {
  Pnt2d* out;
  int32_t count = 0;
  int full = 0;
  void Emit(Pnt2d p) {
    if (count >= kFlattenMaxPoints) {
      full = 1;
      return;
    }
    out[count++] = p;
  }
};

// Halves the piece [ta, tb] of a curve until its chord holds the middle and the quarter
// points within the tolerance; emits the points after a, b included.
template <typename Eval>
void Refine(const Eval& eval, double ta, Pnt2d a, double tb, Pnt2d b, double tolerance, int depth,
            Emitter* emitter) {
  if (emitter->full) return;
  double tm = (ta + tb) / 2.0;
  Pnt2d m = eval(tm);
  if (depth < kMaxDepth) {
    Pnt2d q1 = eval((ta + tm) / 2.0);
    Pnt2d q3 = eval((tm + tb) / 2.0);
    // The three samples see the piece's furthest point only nearly: they must stay within
    // a margin of the tolerance.
    const double limit = tolerance * kSampleMargin;
    if (ChordDistance(a, b, m) > limit || ChordDistance(a, b, q1) > limit ||
        ChordDistance(a, b, q3) > limit) {
      Refine(eval, ta, a, tm, m, tolerance, depth + 1, emitter);
      Refine(eval, tm, m, tb, b, tolerance, depth + 1, emitter);
      return;
    }
  }
  emitter->Emit(b);
}

// A B-spline's knots, control points and weights: the file's knots when they fit,
// clamped uniform knots when they do not. A closed spline that gives its control points
// once round (they do not repeat at the end, and its knots are not clamped to its ends)
// is wrapped: its index runs on past the last control point to the first, over uniform
// knots. One whose knots are clamped closes itself, whatever its inner knots (a chain of
// Bezier pieces, inner knots of full multiplicity, is drawn piece by piece exactly).
class BSpline {
 public:
  explicit BSpline(const DxfSplineCurve& s) : s_(s), p_(s.degree), n_(s.controlCount) {
    const int closed = (s.flags & (kSplineClosed | kSplinePeriodic)) != 0;
    ownKnots_ = KnotsFit();
    if (closed && !RepeatsStart() && !(ownKnots_ && Clamped())) {
      n_ = s.controlCount + p_;
      ownKnots_ = 0;
      uniform_ = 1;
    }
  }
  int32_t degree() const { return p_; }
  int32_t count() const { return n_; }  // control points, wrapped ones included

  double Knot(int32_t i) const {
    if (ownKnots_) return s_.knots[i];
    if (uniform_) return static_cast<double>(i);
    if (i <= p_) return 0.0;
    if (i >= n_) return static_cast<double>(n_ - p_);
    return static_cast<double>(i - p_);
  }

  // The point at t within knot span k (Knot(k) <= t <= Knot(k + 1)), by de Boor.
  Pnt2d At(int32_t k, double t) const {
    double x[kFlattenMaxDegree + 1];
    double y[kFlattenMaxDegree + 1];
    double w[kFlattenMaxDegree + 1];
    for (int32_t j = 0; j <= p_; ++j) {
      int32_t i = (j + k - p_) % s_.controlCount;
      double weight = s_.weights != nullptr ? s_.weights[i] : 1.0;
      x[j] = s_.control[i].x * weight;
      y[j] = s_.control[i].y * weight;
      w[j] = weight;
    }
    for (int32_t r = 1; r <= p_; ++r) {
      for (int32_t j = p_; j >= r; --j) {
        double left = Knot(j + k - p_);
        double span = Knot(j + 1 + k - r) - left;
        double alpha = span > 0.0 ? (t - left) / span : 0.0;
        x[j] = (1.0 - alpha) * x[j - 1] + alpha * x[j];
        y[j] = (1.0 - alpha) * y[j - 1] + alpha * y[j];
        w[j] = (1.0 - alpha) * w[j - 1] + alpha * w[j];
      }
    }
    if (!(w[p_] != 0.0)) return Pnt2d{x[p_], y[p_]};
    return Pnt2d{x[p_] / w[p_], y[p_] / w[p_]};
  }

 private:
  int RepeatsStart() const {
    if (s_.controlCount < 2 * p_) return 0;
    for (int32_t j = 0; j < p_; ++j) {
      const Pnt2d& a = s_.control[j];
      const Pnt2d& b = s_.control[s_.controlCount - p_ + j];
      if (a.x != b.x || a.y != b.y) return 0;
    }
    return 1;
  }
  int Clamped() const { return s_.knots[0] == s_.knots[p_] && s_.knots[n_] == s_.knots[n_ + p_]; }
  int KnotsFit() const {
    if (s_.knots == nullptr || s_.knotCount != n_ + p_ + 1) return 0;
    for (int32_t i = 0; i < s_.knotCount; ++i) {
      if (!std::isfinite(s_.knots[i])) return 0;
      if (i > 0 && s_.knots[i] < s_.knots[i - 1]) return 0;
    }
    return s_.knots[p_] < s_.knots[n_];
  }

  const DxfSplineCurve& s_;
  int32_t p_;
  int32_t n_;
  int ownKnots_ = 0;
  int uniform_ = 0;
};

// The points of a polygon as they are (a spline that cannot be evaluated).
int32_t CopyPoints(const Pnt2d* points, int32_t n, int closed, Pnt2d* out) {
  Emitter emitter{out};
  for (int32_t i = 0; i < n; ++i) emitter.Emit(points[i]);
  if (closed && n > 2) emitter.Emit(points[0]);
  return emitter.count;
}

// Evenly in parameter over every span: the clamped form of a curve that needs too many.
template <typename Spans>
int32_t EvenlyOverSpans(const Spans& spans, int32_t spanCount, Pnt2d* out) {
  const int32_t chords = kFlattenMaxPoints - 1;
  for (int32_t j = 0; j <= chords; ++j) {
    double g = static_cast<double>(j) * spanCount / chords;
    int32_t k = static_cast<int32_t>(g);
    if (k > spanCount - 1) k = spanCount - 1;
    out[j] = spans.At(k, g - k);
  }
  return kFlattenMaxPoints;
}

// Flattens a curve made of pieces, each a function of u in [0, 1]: adaptively, or evenly
// when that needs more than kFlattenMaxPoints points.
template <typename Spans>
int32_t FlattenSpans(const Spans& spans, int32_t spanCount, double tolerance, Pnt2d* out) {
  Emitter emitter{out};
  emitter.Emit(spans.At(0, 0.0));
  for (int32_t k = 0; k < spanCount && !emitter.full; ++k) {
    auto eval = [&](double u) { return spans.At(k, u); };
    double u0 = 0.0;
    Pnt2d a = eval(0.0);
    for (int32_t piece = 1; piece <= kSpanPieces; ++piece) {
      double u1 = static_cast<double>(piece) / kSpanPieces;
      Pnt2d b = eval(u1);
      Refine(eval, u0, a, u1, b, tolerance, 0, &emitter);
      u0 = u1;
      a = b;
    }
  }
  if (!emitter.full) return emitter.count;
  return EvenlyOverSpans(spans, spanCount, out);
}

// The non-empty knot spans of a B-spline, each as a function of u in [0, 1].
class KnotSpans {
 public:
  explicit KnotSpans(const BSpline& b) : b_(b) {
    for (int32_t k = b.degree(); k < b.count(); ++k) {
      if (b.Knot(k) < b.Knot(k + 1)) {
        if (count_ == 0) first_ = k;
        ++count_;
      }
    }
    lastSpan_ = first_;
  }
  int32_t count() const { return count_; }
  Pnt2d At(int32_t index, double u) const {
    int32_t k = Span(index);
    double t0 = b_.Knot(k);
    double t1 = b_.Knot(k + 1);
    return b_.At(k, u >= 1.0 ? t1 : t0 + (t1 - t0) * u);
  }

 private:
  // The knot span of the index-th non-empty span; spans are met in order, so the search
  // goes on from the last one.
  int32_t Span(int32_t index) const {
    if (index < lastIndex_) {
      lastIndex_ = 0;
      lastSpan_ = first_;
    }
    while (lastIndex_ < index) {
      ++lastSpan_;
      if (b_.Knot(lastSpan_) < b_.Knot(lastSpan_ + 1)) ++lastIndex_;
    }
    return lastSpan_;
  }
  const BSpline& b_;
  int32_t count_ = 0;
  int32_t first_ = 0;
  mutable int32_t lastIndex_ = 0;
  mutable int32_t lastSpan_ = 0;
};

Pnt2d Minus(Pnt2d a, Pnt2d b) { return Pnt2d{a.x - b.x, a.y - b.y}; }
double Cross(Pnt2d a, Pnt2d b) { return a.x * b.y - a.y * b.x; }
int SamePoint(Pnt2d a, Pnt2d b) { return a.x == b.x && a.y == b.y; }

// `v` as a unit vector; 0 when it has no direction.
int Unit(Pnt2d* v) {
  double length = GvzHypot(v->x, v->y);
  if (!(length > 0.0) || !std::isfinite(length)) return 0;
  *v = Pnt2d{v->x / length, v->y / length};
  return 1;
}

// The direction of a curve at a fit point from the chords q around it, by the five-point
// rule of Akima: (1 - a) q[0] + a q[1] with a = |q[-1] x q[0]| / (|q[-1] x q[0]| +
// |q[1] x q[2]|), halves when both are 0; the chord q[1] when that has no direction.
Pnt2d FivePointTangent(Pnt2d before, Pnt2d q0, Pnt2d q1, Pnt2d after) {
  double left = std::fabs(Cross(before, q0));
  double right = std::fabs(Cross(q1, after));
  double a = left + right > 0.0 ? left / (left + right) : 0.5;
  Pnt2d t{(1.0 - a) * q0.x + a * q1.x, (1.0 - a) * q0.y + a * q1.y};
  if (Unit(&t)) return t;
  Unit(&q1);
  return q1;
}

// q beyond the ends of an open curve: each one continues the two before it (2 q1 - q2).
Pnt2d Continued(Pnt2d q1, Pnt2d q2) { return Pnt2d{2.0 * q1.x - q2.x, 2.0 * q1.y - q2.y}; }

// The cubic through fit points as CAD programs build it: the interpolating cubic B-spline
// over chord-length parameters with the fit points as its knots, clamped to the end
// tangents (their directions; the curve's speed there is one unit of length per unit of
// parameter). That is the C2 piecewise cubic through the points with those end slopes:
// its slope at every fit point is solved once (a tridiagonal system, both coordinates at
// once), and piece i, from point i to i + 1, is the cubic Bezier of the two points and
// their slopes.
class FitSpans {
 public:
  // `points` holds n > 1 points, no two consecutive ones equal; `work` 4 n doubles.
  FitSpans(const Pnt2d* points, int32_t n, Pnt2d start, Pnt2d end, double* work)
      : p_(points), n_(n), d_(reinterpret_cast<Pnt2d*>(work)), h_(work + 2 * n) {
    double* upper = work + 3 * n;
    for (int32_t i = 0; i + 1 < n; ++i) {
      h_[i] = GvzHypot(p_[i + 1].x - p_[i].x, p_[i + 1].y - p_[i].y);
    }
    d_[0] = start;
    d_[n - 1] = end;
    // Row i, 0 < i < n - 1: h[i] D[i-1] + 2 (h[i-1] + h[i]) D[i] + h[i-1] D[i+1] =
    // 3 (h[i] c[i-1] + h[i-1] c[i]), with c[i] the unit chord from point i; by the Thomas
    // algorithm, the known end slopes moved to the right side.
    for (int32_t i = 1; i + 1 < n; ++i) {
      const double a = h_[i];
      const double c = i + 2 < n ? h_[i - 1] : 0.0;
      const Pnt2d before = Chord(i - 1);
      const Pnt2d after = Chord(i);
      Pnt2d r{3.0 * (h_[i] * before.x + h_[i - 1] * after.x),
              3.0 * (h_[i] * before.y + h_[i - 1] * after.y)};
      r.x -= a * d_[i - 1].x;  // the end slope, or the row before as reduced
      r.y -= a * d_[i - 1].y;
      if (i + 2 == n) {
        r.x -= h_[i - 1] * d_[n - 1].x;
        r.y -= h_[i - 1] * d_[n - 1].y;
      }
      const double m = 2.0 * (h_[i - 1] + h_[i]) - (i > 1 ? a * upper[i - 1] : 0.0);
      d_[i] = Pnt2d{r.x / m, r.y / m};
      upper[i] = c / m;
    }
    for (int32_t i = n - 3; i >= 1; --i) {
      d_[i].x -= upper[i] * d_[i + 1].x;
      d_[i].y -= upper[i] * d_[i + 1].y;
    }
  }
  int32_t count() const { return n_ - 1; }
  Pnt2d At(int32_t i, double u) const {
    if (u <= 0.0) return p_[i];
    if (u >= 1.0) return p_[i + 1];
    const double third = h_[i] / 3.0;
    const Pnt2d b1{p_[i].x + third * d_[i].x, p_[i].y + third * d_[i].y};
    const Pnt2d b2{p_[i + 1].x - third * d_[i + 1].x, p_[i + 1].y - third * d_[i + 1].y};
    const double v = 1.0 - u;
    const double w0 = v * v * v;
    const double w1 = 3.0 * u * v * v;
    const double w2 = 3.0 * u * u * v;
    const double w3 = u * u * u;
    return Pnt2d{w0 * p_[i].x + w1 * b1.x + w2 * b2.x + w3 * p_[i + 1].x,
                 w0 * p_[i].y + w1 * b1.y + w2 * b2.y + w3 * p_[i + 1].y};
  }

 private:
  Pnt2d Chord(int32_t i) const {
    return Pnt2d{(p_[i + 1].x - p_[i].x) / h_[i], (p_[i + 1].y - p_[i].y) / h_[i]};
  }
  const Pnt2d* p_;
  int32_t n_;
  Pnt2d* d_;
  double* h_;
};

// The fit points of a curve as the interpolation takes them, into `points`: without
// repeats of the point before, and for a closed curve back to the first point once.
int32_t FitPointsOf(const DxfSplineCurve& spline, int closed, Pnt2d* points) {
  int32_t n = 0;
  for (int32_t i = 0; i < spline.fitCount; ++i) {
    if (n == 0 || !SamePoint(points[n - 1], spline.fit[i])) points[n++] = spline.fit[i];
  }
  if (closed && n > 2 && !SamePoint(points[n - 1], points[0])) points[n++] = points[0];
  return n;
}

// The end tangents of the interpolation through n > 1 points: the curve's own (groups
// 12 and 13) where given, else estimated by the five-point rule; at the seam of a closed
// curve from the points on both sides.
void FitTangents(const DxfSplineCurve& spline, const Pnt2d* p, int32_t n, int closed, Pnt2d* start,
                 Pnt2d* end) {
  auto q = [p](int32_t k) { return Minus(p[k], p[k - 1]); };  // the chord into point k
  Pnt2d first = q(1);
  if (n == 2) {
    Unit(&first);
    *start = *end = first;
  } else if (closed) {
    *start = *end = FivePointTangent(q(n - 2), q(n - 1), q(1), q(2));
  } else {
    const Pnt2d q0 = Continued(q(1), q(2));
    const Pnt2d qn1 = Continued(q(n - 1), q(n - 2));
    *start = FivePointTangent(Continued(q0, q(1)), q0, q(1), q(2));
    *end = FivePointTangent(q(n - 2), q(n - 1), qn1, Continued(qn1, q(n - 1)));
  }
  Pnt2d given = spline.startTangent;
  if (Unit(&given)) *start = given;
  given = spline.endTangent;
  if (Unit(&given)) *end = given;
}

Box BoxOf(const Pnt2d* points, int32_t n) {
  Box box;
  for (int32_t i = 0; i < n; ++i) box.Add(points[i].x, points[i].y);
  return box;
}

}  // namespace

double FlattenTolerance(double minX, double minY, double maxX, double maxY) {
  return GvzHypot(maxX - minX, maxY - minY) / kFlattenDivisor;
}

int32_t ArcChordCount(double radius, double start, double sweep) {
  double r = std::fabs(radius);
  if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep)) {
    return 1;
  }
  double s = std::fmin(std::fabs(sweep), kTurn);
  double from = sweep < 0.0 ? start - s : start;  // the same arc, counter-clockwise
  Box box = ArcBox(Pnt2d{0.0, 0.0}, Pnt2d{r, 0.0}, Pnt2d{0.0, r}, from, s);
  double tolerance = box.Tolerance();
  if (!(tolerance > 0.0)) return 1;
  return ChordsForStep(s, SagittaStep(r, tolerance));
}

int32_t FlattenArc(Pnt2d centre, double radius, double start, double sweep, Pnt2d* out) {
  int32_t n = ArcChordCount(radius, start, sweep);
  for (int32_t k = 0; k <= n; ++k) {
    out[k] = CirclePoint(centre, radius, start + sweep * k / n);
  }
  return n + 1;
}

namespace {

// The point of a bulge's arc at the angle `phi` from its start (signed as its sweep),
// relative to the chord: the chord from p to that point is sin(phi / 2) / sin(half) of
// the chord p q long and turned by phi / 2 - half from it. Nothing here is far from p,
// however large the radius.
Pnt2d BulgeArcAt(const DxfBulgeArc& arc, double phi) {
  double s;
  double c;
  GvzSinCosDegrees(phi / 2.0, &s, &c);
  const double turnCos = c * arc.cosHalf + s * arc.sinHalf;  // cos(phi / 2 - half)
  const double turnSin = s * arc.cosHalf - c * arc.sinHalf;  // sin(phi / 2 - half)
  const double f = s / arc.sinHalf;
  return Pnt2d{arc.p.x + f * (turnCos * arc.chord.x - turnSin * arc.chord.y),
               arc.p.y + f * (turnSin * arc.chord.x + turnCos * arc.chord.y)};
}

// The box of a bulge's arc: its ends and the points where its tangent runs along an axis.
// The tangent at phi is the chord's direction turned by phi - half.
Box BulgeArcBox(const DxfBulgeArc& arc, Pnt2d q) {
  Box box;
  box.Add(arc.p.x, arc.p.y);
  box.Add(q.x, q.y);
  const double sweep = 2.0 * arc.half;
  const double direction = GvzAtan2Degrees(arc.chord.y, arc.chord.x);
  for (int32_t quarter = 0; quarter < 4; ++quarter) {
    double phi = TurnFmod(90.0 * quarter - direction + arc.half);
    if (sweep > 0.0 ? phi < 0.0 : phi > 0.0) phi += sweep > 0.0 ? kTurn : -kTurn;
    if (sweep > 0.0 ? phi <= sweep : phi >= sweep) {
      Pnt2d e = BulgeArcAt(arc, phi);
      box.Add(e.x, e.y);
    }
  }
  return box;
}

}  // namespace

DxfBulgeArc MakeBulgeArc(Pnt2d p, Pnt2d q, double bulge) {
  DxfBulgeArc arc = {1, p, {q.x - p.x, q.y - p.y}, 0.0, 1.0, 0.0};
  if (!(std::fabs(bulge) > 0.0) || !std::isfinite(bulge)) return arc;
  const double chord = GvzHypot(arc.chord.x, arc.chord.y);
  const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  if (!(chord > 0.0) || !std::isfinite(radius)) return arc;
  // Half the sweep is twice the angle whose tangent is the bulge.
  arc.half = 2.0 * GvzAtan2Degrees(bulge, 1.0);
  arc.cosHalf = (1.0 - bulge * bulge) / (1.0 + bulge * bulge);
  arc.sinHalf = 2.0 * bulge / (1.0 + bulge * bulge);
  const double tolerance = BulgeArcBox(arc, q).Tolerance();
  // The arc strays from its chord by its sagitta, |bulge| chord / 2: within the tolerance
  // it is the chord (a bulge of rounding noise draws no arc).
  if (!(tolerance > 0.0) || std::fabs(bulge) * chord / 2.0 <= tolerance) return arc;
  arc.chords = ChordsForStep(2.0 * arc.half, SagittaStep(radius, tolerance));
  return arc;
}

Pnt2d BulgeArcPoint(const DxfBulgeArc& arc, int32_t k) {
  return BulgeArcAt(arc, 2.0 * arc.half * k / arc.chords);
}

namespace {

// The sweep of an elliptic arc from start to end parameter: within (0, 360], equal
// parameters (and parameters that are not numbers) giving the whole ellipse.
double EllipseSweep(double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return kTurn;
  double sweep = std::fmod(end - start, kTurn);
  if (sweep <= 0.0) sweep += kTurn;
  if (std::fabs(end - start) >= kTurn) sweep = kTurn;
  return sweep;
}

Pnt2d MinorOf(Pnt2d major, double ratio) { return Pnt2d{-major.y * ratio, major.x * ratio}; }

}  // namespace

namespace {

// An elliptic arc as it is drawn: its axes, its parameters, and its chords by the rule.
// A flat one, whose shorter axis lies within the tolerance, is the line it nearly is: its
// points are its ends and where it turns back along its longer axis (the parameter
// `turn` and half a turn on).
struct EllipseArc {
  Pnt2d major;
  Pnt2d minor;
  double from;
  double sweep;
  int32_t chords = 1;
  int flat = 0;
  double turns[2] = {0.0, 0.0};  // of a flat arc, strictly within its sweep
};

EllipseArc MakeEllipseArc(Pnt2d major, double ratio, double start, double end) {
  EllipseArc arc;
  arc.major = major;
  arc.minor = MinorOf(major, ratio);
  arc.from = std::isfinite(start) ? start : 0.0;
  arc.sweep = EllipseSweep(start, end);
  const double a = GvzHypot(major.x, major.y);
  const double b = GvzHypot(arc.minor.x, arc.minor.y);
  const double longer = std::fmax(a, b);
  if (!(longer > 0.0) || !std::isfinite(longer)) return arc;
  Box box = ArcBox(Pnt2d{0.0, 0.0}, arc.major, arc.minor, arc.from, arc.sweep);
  double tolerance = box.Tolerance();
  if (!(tolerance > 0.0)) return arc;
  if (std::fmin(a, b) <= tolerance) {
    // Along the major axis it turns at parameters 0 and 180, along the minor at 90, 270.
    arc.flat = 1;
    const double turn = a >= b ? 0.0 : 90.0;
    const double offset = GvzTurnRemainder(arc.from - turn);  // exact, within one turn
    int32_t n = 0;
    for (double k = -1.0; k <= 2.0 && n < 2; k += 1.0) {
      double within = kHalfTurn * k - offset;
      if (within > 0.0 && within < arc.sweep) arc.turns[n++] = arc.from + within;
    }
    arc.chords = n + 1;
    return arc;
  }
  // The chord of parameter step h on x = A cos t + B sin t strays at most
  // max(|A|, |B|) (1 - cos(h / 2)) from the curve: the circle's sagitta under the map.
  arc.chords = ChordsForStep(arc.sweep, SagittaStep(longer, tolerance));
  return arc;
}

}  // namespace

int32_t EllipseChordCount(Pnt2d major, double ratio, double start, double end) {
  return MakeEllipseArc(major, ratio, start, end).chords;
}

int32_t FlattenEllipse(Pnt2d centre, Pnt2d major, double ratio, double start, double end,
                       Pnt2d* out) {
  const EllipseArc arc = MakeEllipseArc(major, ratio, start, end);
  const int32_t n = arc.chords;
  for (int32_t k = 0; k <= n; ++k) {
    const double t = arc.flat && k > 0 && k < n ? arc.turns[k - 1] : arc.from + arc.sweep * k / n;
    out[k] = ArcPoint(centre, arc.major, arc.minor, t);
  }
  return n + 1;
}

namespace {

int32_t FlattenBSpline(const DxfSplineCurve& spline, Pnt2d* out) {
  BSpline b(spline);
  KnotSpans spans(b);
  if (spans.count() == 0) return CopyPoints(spline.control, spline.controlCount, 0, out);
  double tolerance = BoxOf(spline.control, spline.controlCount).Tolerance();
  if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
    out[0] = spans.At(0, 0.0);
    out[1] = out[0];
    return 2;
  }
  return FlattenSpans(spans, spans.count(), tolerance, out);
}

}  // namespace

int32_t FlattenSpline(const DxfSplineCurve& spline, Pnt2d* out, double* work) {
  const int closed = (spline.flags & (kSplineClosed | kSplinePeriodic)) != 0;
  if (spline.controlCount > 0) {
    // Degree 1 is its control polygon, rational or not.
    if (spline.degree <= 1 || spline.degree > kFlattenMaxDegree ||
        spline.controlCount < spline.degree + 1) {
      return CopyPoints(spline.control, spline.controlCount, closed, out);
    }
    return FlattenBSpline(spline, out);
  }
  // Fit points alone: `work` holds kSplineFitWork doubles for each of them.
  auto* points = reinterpret_cast<Pnt2d*>(work);
  const int32_t n = FitPointsOf(spline, closed, points);
  double tolerance = BoxOf(points, n).Tolerance();
  if (n < 2 || !(tolerance > 0.0) || !std::isfinite(tolerance)) {
    return CopyPoints(points, n, 0, out);
  }
  Pnt2d start;
  Pnt2d end;
  FitTangents(spline, points, n, closed, &start, &end);
  FitSpans spans(points, n, start, end, work + 2 * (spline.fitCount + 1));
  return FlattenSpans(spans, spans.count(), tolerance, out);
}
