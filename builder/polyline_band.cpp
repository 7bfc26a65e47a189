// The band of a wide polyline, from its vertex records.
#include "builder/PolylineBand.h"

#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfLimits.h"
#include "plugin/DxfMemory.h"

namespace {

// A mitre reaches at most this many half widths from its corner; beyond, the corner is
// bevelled.
constexpr double kMitreLimit = 4.0;

// A segment of the polyline, with its half widths at both ends and the z of its start.
struct BandSegment {
  Pnt2d p;
  Pnt2d q;
  double start;
  double end;
  double z;
};

// One side of a segment's band: the segment moved by its half widths to the left (sign 1)
// or to the right (-1), from a to b.
struct BandEdge {
  Pnt2d a;
  Pnt2d b;
};

double Cross(Pnt2d u, Pnt2d v) { return u.x * v.y - u.y * v.x; }

BandEdge Side(const BandSegment& s, double sign) {
  const double dx = s.q.x - s.p.x;
  const double dy = s.q.y - s.p.y;
  const double length = GvzHypot(dx, dy);
  const Pnt2d normal{-dy / length * sign, dx / length * sign};
  return BandEdge{{s.p.x + s.start * normal.x, s.p.y + s.start * normal.y},
                  {s.q.x + s.end * normal.x, s.q.y + s.end * normal.y}};
}

// Where the side `in`, which ends at a corner, meets the side `out` that starts there:
// their crossing, or both of their ends when they run on straight, turn back, or would
// meet further from the corner than the mitre may reach.
int32_t Join(const BandEdge& in, const BandEdge& out, Pnt2d corner, double reach, Pnt2d* points) {
  const Pnt2d u{in.b.x - in.a.x, in.b.y - in.a.y};
  const Pnt2d v{out.b.x - out.a.x, out.b.y - out.a.y};
  const double turn = Cross(u, v);
  if (std::fabs(turn) > 1e-12 * GvzHypot(u.x, u.y) * GvzHypot(v.x, v.y)) {
    const double t = Cross(Pnt2d{out.a.x - in.a.x, out.a.y - in.a.y}, v) / turn;
    const Pnt2d x{in.a.x + t * u.x, in.a.y + t * u.y};
    if (GvzHypot(x.x - corner.x, x.y - corner.y) <= kMitreLimit * reach) {
      points[0] = x;
      return 1;
    }
  } else if (in.b.x == out.a.x && in.b.y == out.a.y) {
    points[0] = in.b;
    return 1;
  }
  points[0] = in.b;
  points[1] = out.a;
  return 2;
}

// One side of the band, corner by corner: one or two points a corner, and one at each open
// end. Into points and their z into z.
int32_t SidePoints(const BandSegment* s, uint32_t m, int closed, double sign, Pnt2d* points,
                   double* z) {
  int32_t n = 0;
  if (!closed) {
    z[n] = s[0].z;
    points[n++] = Side(s[0], sign).a;
  }
  for (uint32_t j = closed ? 0 : 1; j < m; ++j) {
    const BandSegment& before = s[(j + m - 1) % m];
    const double reach = std::fmax(before.end, s[j].start);
    const int32_t added = Join(Side(before, sign), Side(s[j], sign), s[j].p, reach, points + n);
    for (int32_t k = 0; k < added; ++k) z[n + k] = s[j].z;
    n += added;
  }
  if (!closed) {
    z[n] = s[m - 1].z;
    points[n++] = Side(s[m - 1], sign).b;
  }
  return n;
}

}  // namespace

int MakePolylineBand(const DxfPolylineHead& head, const unsigned char* vertices, uint32_t count,
                     DxfPolylineBand* band) {
  band->points = nullptr;
  band->count = 0;
  const int closed = (head.flags & kPolylineClosed) != 0;
  const uint32_t segments = closed ? count : count - 1;
  // The segments of some length; each side has at most two points a corner and one an
  // end: 2 m + 2 each, and the ring two more. A block's vertices keep every size below in
  // 32 bits.
  if (segments > kDxfMaxPolyVertices) return DxfFail(kDxfOutOfMemory);
  const uint32_t room = 2 * segments + 2;
  auto* s = static_cast<BandSegment*>(DxfAllocLocked(segments * sizeof(BandSegment)));
  auto* sides =
      static_cast<unsigned char*>(DxfAllocLocked(room * 2 * (sizeof(Pnt2d) + sizeof(double))));
  auto* out = static_cast<Pnt3d*>(DxfAllocLocked((2 * room + 2) * sizeof(Pnt3d)));
  int result = s != nullptr && sides != nullptr && out != nullptr;
  if (!result) {
    (void)DxfFail(kDxfOutOfMemory);
  } else {
    uint32_t m = 0;
    DxfVertex a;
    std::memcpy(&a, vertices, sizeof a);
    for (uint32_t i = 0; i < segments; ++i) {
      DxfVertex b;
      std::memcpy(&b, vertices + kDxfPolyRecordSize * ((i + 1) % count), sizeof b);
      if (a.position.x != b.position.x || a.position.y != b.position.y) {
        s[m++] = BandSegment{{a.position.x, a.position.y},
                             {b.position.x, b.position.y},
                             std::fabs(a.startWidth) / 2,
                             std::fabs(a.endWidth) / 2,
                             a.position.z};
      }
      a = b;
    }
    auto* left = reinterpret_cast<Pnt2d*>(sides);
    Pnt2d* right = left + room;
    auto* leftZ = reinterpret_cast<double*>(right + room);
    double* rightZ = leftZ + room;
    const int32_t l = m > 0 ? SidePoints(s, m, closed, 1.0, left, leftZ) : 0;
    const int32_t r = m > 0 ? SidePoints(s, m, closed, -1.0, right, rightZ) : 0;
    // Open: along the left side and back along the right. Closed: the ring of the left
    // side, then from its first point to the right side's, round it the other way, and
    // back to the left side's first point.
    int32_t n = 0;
    for (int32_t j = 0; j < l; ++j) out[n++] = Pnt3d{left[j].x, left[j].y, leftZ[j]};
    if (closed && l > 0) {
      out[n++] = Pnt3d{left[0].x, left[0].y, leftZ[0]};
      out[n++] = Pnt3d{right[0].x, right[0].y, rightZ[0]};
    }
    for (int32_t j = r; j-- > (closed ? 1 : 0);)
      out[n++] = Pnt3d{right[j].x, right[j].y, rightZ[j]};
    if (closed && r > 0) out[n++] = Pnt3d{right[0].x, right[0].y, rightZ[0]};
    // Widths so wide that the band's points overflow draw no band: the polyline itself.
    int finite = 1;
    for (int32_t j = 0; j < n; ++j) finite &= std::isfinite(out[j].x) && std::isfinite(out[j].y);
    if (finite && n > 0) {
      band->points = out;
      band->count = n;
      out = nullptr;
    }
  }
  DxfFreeLocked(s);
  DxfFreeLocked(sides);
  DxfFreeLocked(out);
  return result;
}
