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

struct Box {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  void Add(double x, double y) {
    minX = std::fmin(minX, x);
    minY = std::fmin(minY, y);
    maxX = std::fmax(maxX, x);
    maxY = std::fmax(maxY, y);
  }
  double Tolerance() const { return FlattenTolerance(minX, minY, maxX, maxY); }
};

// The chords for a sweep when each chord may span at most `step` degrees.
int32_t ChordsForStep(double sweep, double step) {
  double chords = std::fabs(sweep) / step;
  if (!(chords > 1.0)) return 1;  // also not a number
  if (chords >= kMaxChords) return kMaxChords;
  return static_cast<int32_t>(std::ceil(chords));
}

// The widest step of a circle of radius r whose sagitta stays within the tolerance: twice
// the angle whose cosine is 1 - tolerance / r.
double SagittaStep(double radius, double tolerance) {
  double c = 1.0 - tolerance / radius;
  if (c <= -1.0) return kHalfTurn;
  return 2.0 * GvzAtan2Degrees(GvzSqrt((1.0 - c) * (1.0 + c)), c);
}

// Adds to `box` the points at parameter `t` of x(t) = a cos t + b sin t (+ centre) that
// lie within [start, start + sweep], for both coordinates: the extremes of a circle or an
// ellipse (a, b the axes' vectors).
void AddExtremes(Box* box, Pnt2d centre, Pnt2d a, Pnt2d b, double start, double sweep) {
  const double candidates[4] = {GvzAtan2Degrees(b.x, a.x), GvzAtan2Degrees(b.x, a.x) + kHalfTurn,
                                GvzAtan2Degrees(b.y, a.y), GvzAtan2Degrees(b.y, a.y) + kHalfTurn};
  for (double t : candidates) {
    double d = std::fmod(t - start, kTurn);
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

// A B-spline's knots, control points and weights, with the index wrapped for a closed
// spline that does not repeat its first control points, and clamped uniform knots when
// the file's do not fit.
class BSpline {
 public:
  explicit BSpline(const DxfSplineCurve& s) : s_(s), p_(s.degree), n_(s.controlCount) {
    const int closed = (s.flags & (kSplineClosed | kSplinePeriodic)) != 0;
    if (closed && !RepeatsStart()) {
      n_ = s.controlCount + p_;
      ownKnots_ = 0;
      uniform_ = 1;
      return;
    }
    ownKnots_ = KnotsFit();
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

// Centripetal Catmull-Rom pieces through the fit points of a closed curve: piece i runs
// from point i to i + 1.
class FitSpans {
 public:
  FitSpans(const Pnt2d* fit, int32_t n, int closed) : fit_(fit), n_(n), closed_(closed) {}
  int32_t count() const { return closed_ ? n_ : n_ - 1; }
  Pnt2d At(int32_t i, double u) const {
    Pnt2d p0 = Point(i - 1);
    Pnt2d p1 = Point(i);
    Pnt2d p2 = Point(i + 1);
    Pnt2d p3 = Point(i + 2);
    if (u <= 0.0) return p1;
    if (u >= 1.0) return p2;
    double t0 = 0.0;
    double t1 = t0 + Step(p0, p1);
    double t2 = t1 + Step(p1, p2);
    double t3 = t2 + Step(p2, p3);
    double t = t1 + (t2 - t1) * u;
    Pnt2d a1 = Lerp(p0, p1, t0, t1, t);
    Pnt2d a2 = Lerp(p1, p2, t1, t2, t);
    Pnt2d a3 = Lerp(p2, p3, t2, t3, t);
    Pnt2d b1 = Lerp(a1, a2, t0, t2, t);
    Pnt2d b2 = Lerp(a2, a3, t1, t3, t);
    return Lerp(b1, b2, t1, t2, t);
  }

 private:
  // Point i; before the first and after the last of an open curve, the mirror of the
  // neighbour, so that the ends run straight on.
  Pnt2d Point(int32_t i) const {
    if (closed_) return fit_[((i % n_) + n_) % n_];
    if (i < 0) return Pnt2d{2 * fit_[0].x - fit_[1].x, 2 * fit_[0].y - fit_[1].y};
    if (i >= n_) {
      return Pnt2d{2 * fit_[n_ - 1].x - fit_[n_ - 2].x, 2 * fit_[n_ - 1].y - fit_[n_ - 2].y};
    }
    return fit_[i];
  }
  static double Step(Pnt2d a, Pnt2d b) {
    double d = GvzSqrt(GvzHypot(b.x - a.x, b.y - a.y));
    return d > 0.0 && std::isfinite(d) ? d : 1.0;
  }
  static Pnt2d Lerp(Pnt2d a, Pnt2d b, double ta, double tb, double t) {
    double f = (t - ta) / (tb - ta);
    return Pnt2d{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
  }
  const Pnt2d* fit_;
  int32_t n_;
  int closed_;
};

// A natural cubic spline through fit points, over their chord lengths: piece i runs from
// point i to i + 1. Its second derivatives are solved once (a tridiagonal system, both
// coordinates at once) into `work`: 3 doubles per point.
class NaturalSpans {
 public:
  NaturalSpans(const Pnt2d* fit, int32_t n, double* work)
      : fit_(fit), n_(n), mx_(work), my_(work + n), c_(work + 2 * n) {
    double size = 0.0;
    for (int32_t i = 0; i + 1 < n; ++i) size += Length(i);
    floor_ = size > 0.0 && std::isfinite(size) ? size * 1e-12 : 1e-12;
    // h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1] = 6 (d[i] - d[i-1]), M at both
    // ends 0, by the Thomas algorithm.
    mx_[0] = my_[0] = c_[0] = 0.0;
    for (int32_t i = 1; i + 1 < n; ++i) {
      double a = H(i - 1);
      double b = 2.0 * (H(i - 1) + H(i));
      double c = H(i);
      double rx = 6.0 * (Slope(i, 0) - Slope(i - 1, 0));
      double ry = 6.0 * (Slope(i, 1) - Slope(i - 1, 1));
      double m = b - a * c_[i - 1];
      c_[i] = c / m;
      mx_[i] = (rx - a * mx_[i - 1]) / m;
      my_[i] = (ry - a * my_[i - 1]) / m;
    }
    mx_[n - 1] = my_[n - 1] = 0.0;
    for (int32_t i = n - 2; i >= 1; --i) {
      mx_[i] -= c_[i] * mx_[i + 1];
      my_[i] -= c_[i] * my_[i + 1];
    }
  }
  int32_t count() const { return n_ - 1; }
  Pnt2d At(int32_t i, double u) const {
    if (u <= 0.0) return fit_[i];
    if (u >= 1.0) return fit_[i + 1];
    return Pnt2d{Value(i, u, 0, mx_), Value(i, u, 1, my_)};
  }

 private:
  double Length(int32_t i) const {
    return GvzHypot(fit_[i + 1].x - fit_[i].x, fit_[i + 1].y - fit_[i].y);
  }
  // A piece's length, kept from 0 so that repeated points divide by no zero.
  double H(int32_t i) const {
    double h = Length(i);
    return h > floor_ && std::isfinite(h) ? h : floor_;
  }
  static double Coordinate(const Pnt2d& p, int axis) { return axis == 0 ? p.x : p.y; }
  double Slope(int32_t i, int axis) const {
    return (Coordinate(fit_[i + 1], axis) - Coordinate(fit_[i], axis)) / H(i);
  }
  double Value(int32_t i, double u, int axis, const double* m) const {
    double h = H(i);
    double s = u * h;
    double slope = Slope(i, axis) - h * (2.0 * m[i] + m[i + 1]) / 6.0;
    return Coordinate(fit_[i], axis) +
           s * (slope + s * (m[i] / 2.0 + s * (m[i + 1] - m[i]) / (6.0 * h)));
  }
  const Pnt2d* fit_;
  int32_t n_;
  double* mx_;
  double* my_;
  double* c_;
  double floor_ = 1e-12;
};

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

DxfBulgeArc MakeBulgeArc(Pnt2d p, Pnt2d q, double bulge) {
  DxfBulgeArc arc = {1, {0.0, 0.0}, 0.0, 0.0, 0.0};
  if (!(std::fabs(bulge) > 0.0) || !std::isfinite(bulge)) return arc;
  double dx = q.x - p.x;
  double dy = q.y - p.y;
  double chord = GvzHypot(dx, dy);
  if (!(chord > 0.0) || !std::isfinite(chord)) return arc;
  // The centre lies on the chord's left normal at chord (1 - b^2) / (4 b) from its middle.
  double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
  arc.centre = Pnt2d{p.x + dx / 2.0 - dy * offset, p.y + dy / 2.0 + dx * offset};
  arc.radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
  if (!std::isfinite(arc.radius) || !std::isfinite(arc.centre.x) || !std::isfinite(arc.centre.y)) {
    return arc;
  }
  arc.start = GvzAtan2Degrees(p.y - arc.centre.y, p.x - arc.centre.x);
  arc.sweep = 4.0 * GvzAtan2Degrees(bulge, 1.0);
  arc.chords = ArcChordCount(arc.radius, arc.start, arc.sweep);
  return arc;
}

Pnt2d BulgeArcPoint(const DxfBulgeArc& arc, int32_t k) {
  return CirclePoint(arc.centre, arc.radius, arc.start + arc.sweep * k / arc.chords);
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

int32_t EllipseChordCount(Pnt2d major, double ratio, double start, double end) {
  Pnt2d minor = MinorOf(major, ratio);
  double a = std::fmax(GvzHypot(major.x, major.y), GvzHypot(minor.x, minor.y));
  if (!(a > 0.0) || !std::isfinite(a)) return 1;
  double from = std::isfinite(start) ? start : 0.0;
  double sweep = EllipseSweep(start, end);
  Box box = ArcBox(Pnt2d{0.0, 0.0}, major, minor, from, sweep);
  double tolerance = box.Tolerance();
  if (!(tolerance > 0.0)) return 1;
  // The chord of parameter step h on x = A cos t + B sin t strays at most
  // max(|A|, |B|) (1 - cos(h / 2)) from the curve: the circle's sagitta under the map.
  return ChordsForStep(sweep, SagittaStep(a, tolerance));
}

int32_t FlattenEllipse(Pnt2d centre, Pnt2d major, double ratio, double start, double end,
                       Pnt2d* out) {
  int32_t n = EllipseChordCount(major, ratio, start, end);
  Pnt2d minor = MinorOf(major, ratio);
  double from = std::isfinite(start) ? start : 0.0;
  double sweep = EllipseSweep(start, end);
  for (int32_t k = 0; k <= n; ++k) out[k] = ArcPoint(centre, major, minor, from + sweep * k / n);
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
  if (spline.fitCount < 3) return CopyPoints(spline.fit, spline.fitCount, 0, out);
  // A closed curve whose last fit point repeats the first runs through it once.
  int32_t n = spline.fitCount;
  const Pnt2d& first = spline.fit[0];
  const Pnt2d& last = spline.fit[n - 1];
  int repeats = first.x == last.x && first.y == last.y;
  if (closed && repeats) --n;
  double tolerance = BoxOf(spline.fit, n).Tolerance();
  if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
    return CopyPoints(spline.fit, spline.fitCount, 0, out);
  }
  if (closed) {
    FitSpans spans(spline.fit, n, closed);
    return FlattenSpans(spans, spans.count(), tolerance, out);
  }
  if (work == nullptr) return CopyPoints(spline.fit, spline.fitCount, 0, out);
  NaturalSpans spans(spline.fit, n, work);
  return FlattenSpans(spans, spans.count(), tolerance, out);
}
