// Pattern lines clipped to loops: for each family, every crossing of a line with an edge
// is found from the edges (each edge knows which lines it crosses), the crossings are
// sorted along the lines, and each line's dashes are laid between its pairs of crossings.
#include "reader/geometry/HatchPattern.h"

#include <algorithm>
#include <cmath>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"

namespace {

// Lines crossing the loops more often than this make the pattern too dense.
constexpr double kMaxCrossings = 2.0 * kPatternMaxPieces;

// Where line k crosses an edge, at t along the lines' direction.
struct Crossing {
  double k;
  double t;
};

bool Before(const Crossing& a, const Crossing& b) { return a.k < b.k || (a.k == b.k && a.t < b.t); }

// One family in coordinates of its own: s counts lines (line k lies at s = k) and t runs
// along them, both measured from the origin of line 0.
struct FamilyFrame {
  Pnt2d origin;     // the point of line 0 (the family's base, moved near the loops)
  Pnt2d direction;  // unit vector along the lines
  Pnt2d normal;     // unit vector across them
  Pnt2d offset;     // from line k to line k + 1
  double spacing;   // offset . normal
  double shift;     // offset . direction: how far line k's dashes start along t

  double S(Pnt2d p) const {
    return ((p.x - origin.x) * normal.x + (p.y - origin.y) * normal.y) / spacing;
  }
  double T(Pnt2d p) const {
    return (p.x - origin.x) * direction.x + (p.y - origin.y) * direction.y;
  }
  // The point of line k at u along it from the line's own point (origin + k offset).
  Pnt2d At(double k, double u) const {
    return Pnt2d{origin.x + k * offset.x + u * direction.x,
                 origin.y + k * offset.y + u * direction.y};
  }
};

// The lines an edge from a to b crosses: every k with exactly one end above it (s > k), so
// that a line through a vertex crosses one of the vertex's edges, not both or neither.
void CrossedLines(double sa, double sb, double* first, double* count) {
  const double low = std::ceil(std::fmin(sa, sb));
  const double high = std::ceil(std::fmax(sa, sb));
  *first = low;
  *count = high - low;
}

// Calls f(a, b) for every edge of the loops.
template <typename F>
void ForEachEdge(const DxfLoops& loops, F f) {
  uint32_t start = 0;
  for (int32_t p = 0; p < loops.count; ++p) {
    const uint32_t end = loops.ends[p];
    for (uint32_t i = start; i < end; ++i) {
      f(loops.points[i], loops.points[i + 1 < end ? i + 1 : start]);
    }
    start = end;
  }
}

// Whether the family draws anything: a direction, lines apart, and a dash or dot.
int MakeFrame(const DxfPatternFamily& family, const DxfLoops& loops, FamilyFrame* frame) {
  double sine = 0.0;
  double cosine = 1.0;
  GvzSinCosDegrees(family.angle, &sine, &cosine);
  frame->direction = Pnt2d{cosine, sine};
  frame->normal = Pnt2d{-sine, cosine};
  frame->offset = family.offset;
  frame->spacing = family.offset.x * frame->normal.x + family.offset.y * frame->normal.y;
  frame->shift = family.offset.x * cosine + family.offset.y * sine;
  frame->origin = family.base;
  if (!std::isfinite(frame->spacing) || !std::isfinite(frame->shift)) return 0;
  int drawn = family.dashCount == 0;
  for (int32_t d = 0; d < family.dashCount; ++d) drawn |= !(family.dashes[d] < 0.0);
  if (!drawn || loops.count == 0 || loops.ends[loops.count - 1] == 0) return 0;
  // Line 0 moved to the line next to the loops' first point, so that the numbers stay
  // small: the same lines and dashes, counted from there.
  if (frame->spacing != 0.0) {
    const double k = std::floor(frame->S(loops.points[0]));
    if (std::isfinite(k)) frame->origin = frame->At(k, 0.0);
  }
  return 1;
}

// The dashes of one family along [t0, t1] of line k, to the sink.
struct DashWalk {
  const DxfPatternFamily* family;
  const FamilyFrame* frame;
  double period;  // the sum of the dashes' lengths; 0 for whole lines
  DxfPatternSink sink;
  void* context;
  int32_t* pieces;

  // 1 when the piece is taken, 0 when too many or the sink failed (*failed set then).
  int Piece(double k, double u0, double u1, int* failed) const {
    if (*pieces >= kPatternMaxPieces) return 0;
    ++*pieces;
    if (sink == nullptr) return 1;
    if (!sink(context, frame->At(k, u0), frame->At(k, u1))) {
      *failed = 1;
      return 0;
    }
    return 1;
  }

  int Interval(double k, double t0, double t1, int* failed) const {
    // Along the line from its own point.
    const double u0 = t0 - k * frame->shift;
    const double u1 = t1 - k * frame->shift;
    if (!(u1 > u0)) return 1;
    if (period == 0.0) return Piece(k, u0, u1, failed);
    if ((u1 - u0) / period > kPatternMaxPieces) return 0;
    double at = std::floor(u0 / period) * period;
    // Each period inside draws a piece; the bound also ends a walk whose steps are lost
    // to rounding.
    for (int32_t walked = 0; at <= u1; ++walked) {
      if (walked > kPatternMaxPieces + 2) return 0;
      for (int32_t d = 0; d < family->dashCount; ++d) {
        const double length = family->dashes[d];
        const double end = at + std::fabs(length);
        if (length == 0.0) {
          if (at >= u0 && at <= u1 && !Piece(k, at, at, failed)) return 0;
        } else if (length > 0.0 && end > u0 && at < u1) {
          if (!Piece(k, std::fmax(at, u0), std::fmin(end, u1), failed)) return 0;
        }
        at = end;
      }
    }
    return 1;
  }
};

double Period(const DxfPatternFamily& family) {
  double sum = 0.0;
  for (int32_t d = 0; d < family.dashCount; ++d) sum += std::fabs(family.dashes[d]);
  return std::isfinite(sum) ? sum : 0.0;
}

}  // namespace

int32_t ClipHatchPattern(const DxfPatternFamily* families, int32_t familyCount,
                         const DxfLoops& loops, DxfPatternSink sink, void* context) {
  // How often the lines cross the edges, before any memory is taken.
  double crossings = 0.0;
  double largest = 0.0;
  for (int32_t f = 0; f < familyCount; ++f) {
    FamilyFrame frame;
    if (!MakeFrame(families[f], loops, &frame)) continue;
    if (frame.spacing == 0.0) return kPatternTooDense;  // every line on one
    double family = 0.0;
    ForEachEdge(loops, [&](Pnt2d a, Pnt2d b) {
      double first = 0.0;
      double count = 0.0;
      CrossedLines(frame.S(a), frame.S(b), &first, &count);
      family += std::isfinite(count) ? count : kMaxCrossings + 1.0;
    });
    crossings += family;
    largest = std::fmax(largest, family);
    if (!(crossings <= kMaxCrossings)) return kPatternTooDense;
  }
  if (largest == 0.0) return 0;

  uint32_t bytes = static_cast<uint32_t>(largest) * sizeof(Crossing);
  auto* found = static_cast<Crossing*>(DxfAllocLocked(bytes));
  if (found == nullptr) {
    (void)DxfFail(kDxfOutOfMemory);
    return kPatternFailed;
  }

  int32_t result = 0;
  int32_t pieces = 0;
  int failed = 0;
  for (int32_t f = 0; f < familyCount && result >= 0; ++f) {
    FamilyFrame frame;
    if (!MakeFrame(families[f], loops, &frame)) continue;
    uint32_t n = 0;
    ForEachEdge(loops, [&](Pnt2d a, Pnt2d b) {
      const double sa = frame.S(a);
      const double sb = frame.S(b);
      double first = 0.0;
      double count = 0.0;
      CrossedLines(sa, sb, &first, &count);
      const double ta = frame.T(a);
      const double tb = frame.T(b);
      const auto lines = static_cast<uint32_t>(count);  // as counted above
      for (uint32_t j = 0; j < lines; ++j) {
        const double k = first + j;
        found[n++] = Crossing{k, ta + (k - sa) / (sb - sa) * (tb - ta)};
      }
    });
    std::sort(found, found + n, Before);
    DashWalk walk{&families[f], &frame, Period(families[f]), sink, context, &pieces};
    // A line's crossings pair up (closed loops cross every line an even number of times);
    // an unpaired one is passed over.
    uint32_t i = 0;
    while (i + 1 < n) {
      if (found[i + 1].k != found[i].k) {
        ++i;
        continue;
      }
      if (!walk.Interval(found[i].k, found[i].t, found[i + 1].t, &failed)) {
        result = failed ? kPatternFailed : kPatternTooDense;
        break;
      }
      i += 2;
    }
  }
  if (result >= 0) result = pieces;
  DxfFreeLocked(found);
  return result;
}
