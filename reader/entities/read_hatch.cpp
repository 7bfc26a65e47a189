// HATCH: its boundary paths become closed polyline records. A polyline path (with its
// bulges) and an edge path (lines, circular and elliptic arcs, splines) alike are drawn by
// the flattening rule. A solid fill (group 70 = 1) is one record holding every path,
// joined at their first points and filled in the entity's colour: the fill leaves out the
// holes (the outermost path runs counter-clockwise, the others clockwise, so that either
// fill rule shows them). A pattern fill is one hollow record per path.
//
// Group codes repeat with other meanings in the parts of a HATCH, so its groups are read
// into one block first (counted before) and then parsed in order.
#include <cmath>

#include <cstring>
#include "platform/PortableMaths.h"

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Flatten.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr int32_t kPolylinePath = 2;  // bit of group 92

struct HatchGroup {
  int32_t code;
  double value;
};

// The groups of one HATCH, in order, with a read position.
// A count the drawing gives: 0 for none or a negative one, at most 10^9.
int32_t HatchCount(double v) {
  if (!(v > 0.0)) return 0;
  return v >= 1e9 ? 1000000000 : static_cast<int32_t>(v);
}

struct HatchGroups {
  const HatchGroup* g;
  uint32_t n;
  uint32_t i = 0;
  bool At(int32_t code) const { return i < n && g[i].code == code; }
  // The value of the group `code` at the read position, taken; `fallback` when absent.
  double Take(int32_t code, double fallback) {
    if (!At(code)) return fallback;
    return g[i++].value;
  }
  // An integer group, saturated as DxfToInt saturates: a value read as a real may lie
  // beyond int32 (an edge type of -21474836480).
  int32_t TakeInt(int32_t code, int32_t fallback) { return GvzTruncToInt32(Take(code, fallback)); }
  int32_t TakeCount(int32_t code) { return HatchCount(Take(code, 0.0)); }
};

// A growing list of points in a locked block.
class PointList {
 public:
  ~PointList() { DxfFreeLocked(points_); }
  uint32_t size() const { return size_; }
  const Pnt2d* data() const { return points_; }
  Pnt2d* data() { return points_; }
  void Clear() { size_ = 0; }
  void Truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }
  // Appends p unless it repeats the last point; 0 with error 3 when the list cannot grow.
  int Add(Pnt2d p) {
    if (size_ > 0 && points_[size_ - 1].x == p.x && points_[size_ - 1].y == p.y) return 1;
    if (size_ == capacity_ && !Grow()) return 0;
    points_[size_++] = p;
    return 1;
  }
  int AddAll(const Pnt2d* points, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      if (!Add(points[k])) return 0;
    }
    return 1;
  }

 private:
  int Grow() {
    uint32_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    uint32_t bytes = 0;
    if (capacity > kDxfMaxPolyVertices || !DxfCheckedMul(capacity, sizeof(Pnt2d), &bytes)) {
      return DxfFail(kDxfOutOfMemory);
    }
    auto* grown = static_cast<Pnt2d*>(DxfAllocLocked(bytes));
    if (grown == nullptr) return DxfFail(kDxfOutOfMemory);
    if (size_ > 0) std::memcpy(grown, points_, size_ * sizeof(Pnt2d));
    DxfFreeLocked(points_);
    points_ = grown;
    capacity_ = capacity;
    return 1;
  }
  Pnt2d* points_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

// The start and signed sweep, in radians, of an edge arc given in degrees: a clockwise
// edge (group 73 = 0) stores its angles mirrored (360 - angle).
void EdgeSweep(double start, double end, int ccw, double* from, double* sweep) {
  double span = std::fmod(end - start, 360.0);
  if (!(span > 0.0)) span += 360.0;
  if (!std::isfinite(span)) span = 360.0;
  if (ccw) {
    *from = start * kRadiansPerDegree;
    *sweep = span * kRadiansPerDegree;
  } else {
    *from = -start * kRadiansPerDegree;
    *sweep = -span * kRadiansPerDegree;
  }
}

// The values of the codes listed, each taken where it stands next, up to the next edge.
struct EdgeValues {
  double v10 = 0, v20 = 0, v11 = 0, v21 = 0, v40 = 0, v50 = 0, v51 = 360, v73 = 1;
};

EdgeValues TakeEdgeValues(HatchGroups* h) {
  EdgeValues e;
  while (h->i < h->n) {
    const HatchGroup& g = h->g[h->i];
    double* slot = nullptr;
    switch (g.code) {
      case 10: slot = &e.v10; break;
      case 20: slot = &e.v20; break;
      case 11: slot = &e.v11; break;
      case 21: slot = &e.v21; break;
      case 40: slot = &e.v40; break;
      case 50: slot = &e.v50; break;
      case 51: slot = &e.v51; break;
      case 73: slot = &e.v73; break;
      default: break;
    }
    if (slot == nullptr) break;
    *slot = g.value;
    ++h->i;
  }
  return e;
}

// A spline edge: 94 degree, 73 rational, 74 periodic, 95 knots, 96 control points, the
// knots (40), the control points (10, 20, and 42 weights when rational), then maybe 97 fit
// points (11, 21) and 12, 22, 13, 23 tangents.
int AddSplineEdge(HatchGroups* h, Pnt2d* curve, PointList* out) {
  int32_t degree = h->TakeInt(94, 3);
  int rational = h->Take(73, 0) != 0.0;
  int periodic = h->Take(74, 0) != 0.0;
  int32_t knots = h->TakeCount(95);
  int32_t control = h->TakeCount(96);
  uint32_t have = h->n - h->i;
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
  while (k < knots && h->At(40)) knotValues[k++] = h->Take(40, 0);
  int32_t c = 0;
  while (c < control && h->At(10)) {
    points[c].x = h->Take(10, 0);
    points[c].y = h->Take(20, 0);
    weights[c] = h->Take(42, 1.0);
    ++c;
  }
  DxfSplineCurve spline{
      degree,     (periodic ? kSplinePeriodic : 0) | (rational ? kSplineRational : 0),
      knotValues, k,
      points,     rational ? weights : nullptr,
      c,          nullptr,
      0};
  int32_t n = FlattenSpline(spline, curve);
  DxfFreeLocked(scratch);
  if (!out->AddAll(curve, n)) return 0;
  // Fit data and tangents, not needed once there are control points.
  if (h->At(97)) {
    int32_t fit = h->TakeCount(97);
    for (int32_t f = 0; f < fit && (h->At(11) || h->At(21)); ++f) {
      h->Take(11, 0);
      h->Take(21, 0);
    }
  }
  while (h->At(12) || h->At(22) || h->At(13) || h->At(23)) ++h->i;
  return 1;
}

int AddEdgePath(HatchGroups* h, Pnt2d* curve, PointList* out) {
  int32_t edges = h->TakeCount(93);
  for (int32_t k = 0; k < edges && h->At(72); ++k) {
    int32_t type = h->TakeInt(72, 0);
    if (type == 4) {
      if (!AddSplineEdge(h, curve, out)) return 0;
      continue;
    }
    EdgeValues e = TakeEdgeValues(h);
    int32_t n = 0;
    if (type == 1) {
      curve[0] = Pnt2d{e.v10, e.v20};
      curve[1] = Pnt2d{e.v11, e.v21};
      n = 2;
    } else if (type == 2) {
      double from, sweep;
      EdgeSweep(e.v50, e.v51, e.v73 != 0.0, &from, &sweep);
      n = FlattenArc(Pnt2d{e.v10, e.v20}, e.v40, from, sweep, curve);
    } else if (type == 3) {
      double from, sweep;
      EdgeSweep(e.v50, e.v51, 1, &from, &sweep);
      // Angles become the ellipse's parameters; a clockwise edge runs the other way.
      double ratio = e.v40;
      auto param = [ratio](double a) {
        double s;
        double c;
        GvzSinCosDegrees(a / kRadiansPerDegree, &s, &c);
        return GvzAtan2Degrees(s / ratio, c) * kRadiansPerDegree;
      };
      double a0 = e.v73 != 0.0 ? e.v50 * kRadiansPerDegree : -e.v51 * kRadiansPerDegree;
      double a1 = e.v73 != 0.0 ? e.v51 * kRadiansPerDegree : -e.v50 * kRadiansPerDegree;
      double t0 = param(a0);
      double t1 = param(a1);
      if (std::fabs(sweep) >= 2 * kPi) t1 = t0;  // the whole ellipse
      n = FlattenEllipse(Pnt2d{e.v10, e.v20}, Pnt2d{e.v11, e.v21}, ratio, t0, t1, curve);
      if (e.v73 == 0.0) {
        for (int32_t a = 0, b = n - 1; a < b; ++a, --b) {
          Pnt2d t = curve[a];
          curve[a] = curve[b];
          curve[b] = t;
        }
      }
    }
    if (!out->AddAll(curve, n)) return 0;
  }
  return 1;
}

int AddPolylinePath(HatchGroups* h, PointList* out) {
  int hasBulge = h->Take(72, 0) != 0.0;
  h->Take(73, 1);  // closed: a boundary always is
  int32_t count = h->TakeCount(93);
  Pnt2d first{0, 0};
  Pnt2d previous{0, 0};
  double bulge = 0.0;
  int32_t k = 0;
  auto arcTo = [&](Pnt2d q) {
    DxfArcPiece arc;
    if (bulge != 0.0 && BulgeArcPiece(previous, q, bulge, &arc)) {
      int32_t chords = ArcChordCount(arc.radius, arc.start, arc.sweep);
      for (int32_t j = 1; j < chords; ++j) {
        if (!out->Add(ArcPiecePoint(arc, j, chords))) return 0;
      }
    }
    return out->Add(q);
  };
  for (; k < count && h->At(10); ++k) {
    Pnt2d p{h->Take(10, 0), h->Take(20, 0)};
    if (k == 0) {
      first = p;
      if (!out->Add(p)) return 0;
    } else if (!arcTo(p)) {
      return 0;
    }
    bulge = hasBulge ? h->Take(42, 0) : 0.0;
    previous = p;
  }
  // Back to the first point along the last bulge; the closing point itself is implied.
  if (k > 1 && bulge != 0.0) {
    if (!arcTo(first)) return 0;
  }
  return 1;
}

// Reads one boundary path at the read position into `out` (its first point not repeated
// at the end). A path without its 92 group is empty.
int ReadBoundaryPath(HatchGroups* h, Pnt2d* curve, PointList* out) {
  out->Clear();
  while (h->i < h->n && h->g[h->i].code != 92 && h->g[h->i].code != 75) ++h->i;
  if (!h->At(92)) return 1;
  int32_t flags = h->TakeInt(92, 0);
  int result = (flags & kPolylinePath) != 0 ? AddPolylinePath(h, out) : AddEdgePath(h, curve, out);
  if (!result) return 0;
  // The source objects of the path: 97 and their handles (330).
  int32_t sources = h->TakeCount(97);
  for (int32_t s = 0; s < sources && h->At(330); ++s) ++h->i;
  uint32_t n = out->size();
  if (n > 1 && out->data()[0].x == out->data()[n - 1].x &&
      out->data()[0].y == out->data()[n - 1].y) {
    out->Truncate(n - 1);
  }
  return 1;
}

// What comes before the boundary paths: the fill (70) and the elevation (30), then the
// number of paths (91).
struct HatchHead {
  int solid = 0;
  double z = 0.0;
  Pnt3d extrusion = kDxfDefaultExtrusion;  // the plane of the paths (210, 220, 230)
  int32_t paths = 0;  // as group 91 says, but no more than the 92 groups after it
};

// Reads the head from the groups, one at a time; the count pass and the reader share it.
struct HatchHeadReader {
  HatchHead head;
  int pathsSeen = 0;
  int fillSeen = 0;
  int zSeen = 0;
  int32_t announced = 0;  // group 91
  int32_t found = 0;      // groups 92 after it
  void Apply(int32_t code, double value) {
    // No group of the paths has these codes.
    if (code == 210) head.extrusion.x = value;
    if (code == 220) head.extrusion.y = value;
    if (code == 230) head.extrusion.z = value;
    if (pathsSeen) {
      if (code == 92 && found < announced) head.paths = ++found;
      return;
    }
    if (code == 70 && !fillSeen) {
      head.solid = value == 1.0;
      fillSeen = 1;
    } else if (code == 30 && !zSeen) {
      head.z = value;
      zSeen = 1;
    } else if (code == 91) {
      announced = HatchCount(value);
      pathsSeen = 1;
    }
  }
  // A solid fill is one record; a pattern fill one per path that the data holds.
  int32_t Records() const { return head.solid ? (head.paths > 0 ? 1 : 0) : head.paths; }
};

double SignedArea(const Pnt2d* p, uint32_t n) {
  double twice = 0.0;
  for (uint32_t k = 0; k < n; ++k) {
    const Pnt2d& a = p[k];
    const Pnt2d& b = p[(k + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

// Appends the path to `all`, running counter-clockwise when `outer`, else clockwise, and
// back to its first point.
int AddLoop(PointList* all, const PointList& path, int outer) {
  uint32_t n = path.size();
  if (n == 0) return 1;
  const Pnt2d* p = path.data();
  int reverse = (SignedArea(p, n) < 0.0) == (outer != 0);
  for (uint32_t k = 0; k < n; ++k) {
    if (!all->Add(p[reverse ? (n - k) % n : k])) return 0;
  }
  return all->Add(p[0]);
}

// A new POLYLINE record of the points, closed, placed; filled when `fill` is set.
int StoreHatchRecord(DxfReadState* state, const PointList& points, const HatchHead& head,
                     const uint32_t* fill, const DxfEntityAttributes& attributes,
                     const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfPolyline;
  e->attachSize = 0;
  std::memset(e->payload.bytes, 0, sizeof e->payload.bytes);
  if (fill != nullptr) {
    e->payload.polyline.filled = 1;
    e->payload.polyline.fillColour = *fill;
  }
  int result = StorePolylinePoints(state, e, points.data(), static_cast<int32_t>(points.size()),
                                   head.z, 1, attributes, placement, head.extrusion);
  GlobalUnlock(state->entityTable);
  return result;
}

int StoreHatch(DxfReadState* state, HatchGroups* h, const HatchHead& head, Pnt2d* curve,
               const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  const uint32_t pathsStart = h->i;
  PointList path;
  if (!head.solid) {
    for (int32_t p = 0; p < head.paths; ++p) {
      if (!ReadBoundaryPath(h, curve, &path)) return 0;
      if (!StoreHatchRecord(state, path, head, nullptr, attributes, placement)) return 0;
    }
    return 1;
  }
  if (head.paths <= 0) return 1;
  // The path of the largest area is the outer one: it comes first.
  int32_t outer = 0;
  double largest = -1.0;
  for (int32_t p = 0; p < head.paths && h->i < h->n; ++p) {
    if (!ReadBoundaryPath(h, curve, &path)) return 0;
    double area = std::fabs(SignedArea(path.data(), path.size()));
    if (area > largest) {
      largest = area;
      outer = p;
    }
  }
  PointList all;
  for (int pass = 0; pass < 2; ++pass) {
    h->i = pathsStart;
    for (int32_t p = 0; p < head.paths && h->i < h->n; ++p) {
      if (!ReadBoundaryPath(h, curve, &path)) return 0;
      if ((p == outer) != (pass == 0)) continue;
      if (pass == 1 && all.size() > 0) {
        Pnt2d start = all.data()[0];
        if (!AddLoop(&all, path, 0) || !all.Add(start)) return 0;
      } else if (!AddLoop(&all, path, 1)) {
        return 0;
      }
    }
  }
  const uint32_t colour = attributes.colour;
  return StoreHatchRecord(state, all, head, &colour, attributes, placement);
}

// The groups of the HATCH up to the next group of code 0, leaving readPos where it was.
int CountHatchGroups(DxfReadState* state, FileBuff* buffer, uint32_t* count) {
  const uint32_t saved = buffer->readPos;
  uint32_t n = 0;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    ++n;
  } while (state->group.code != 0);
  buffer->readPos = saved;
  *count = n;
  return 1;
}

}  // namespace

int ReadHatch(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  uint32_t count = 0;
  if (!CountHatchGroups(state, buffer, &count)) return 0;
  uint32_t bytes = 0;
  if (!DxfCheckedMul(count, sizeof(HatchGroup), &bytes)) return DxfFail(kDxfOutOfMemory);
  auto* groups = static_cast<HatchGroup*>(DxfAllocLocked(bytes));
  if (groups == nullptr) return DxfFail(kDxfOutOfMemory);

  DxfEntityAttributes attributes(placement);
  HatchHeadReader head;
  uint32_t n = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    ApplyAttributeGroup(state, &attributes, kWithLineType);
    if (n >= count) return;
    groups[n] = HatchGroup{group.code, DxfGroupReal(group)};
    head.Apply(groups[n].code, groups[n].value);
    ++n;
  });
  auto* curve = static_cast<Pnt2d*>(DxfAllocLocked(kFlattenMaxPoints * sizeof(Pnt2d)));
  if (result && curve == nullptr) result = DxfFail(kDxfOutOfMemory);
  if (result) {
    HatchGroups h{groups, n};
    while (h.i < h.n && h.g[h.i].code != 91) ++h.i;
    if (h.i < h.n) ++h.i;
    result = StoreHatch(state, &h, head.head, curve, attributes, placement);
  }
  DxfFreeLocked(curve);
  DxfFreeLocked(groups);
  return result;
}

int CountHatch(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  HatchHeadReader head;
  do {
    if (!ReadGroup(copy, buffer)) return 0;
    head.Apply(copy->group.code, DxfGroupReal(copy->group));
  } while (copy->group.code != 0);
  *records = head.Records();
  return 1;
}
