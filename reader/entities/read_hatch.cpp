// HATCH: its boundary paths become closed polyline records. A polyline path (with its
// bulges) and an edge path (lines, circular and elliptic arcs, splines) alike are drawn by
// the flattening rule. A solid fill (group 70 = 1) is one record holding every path,
// joined at their first points and filled in the entity's colour: the fill leaves out the
// holes (the outermost path runs counter-clockwise, the others clockwise, so that either
// fill rule shows them). A pattern fill is one hollow record per path.
//
// Group codes repeat with other meanings in the parts of a HATCH, so its groups are read
// into one block first (counted before) and then parsed in order; its paths are flattened
// once, into one list of points, before any record is made of them.
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Flatten.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

// Group 70: a solid fill, else a pattern fill.
constexpr double kSolidFill = 1.0;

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

struct HatchGroup {
  int32_t code;
  double value;
};

// A count the drawing gives: 0 for none or a negative one, at most 10^9.
int32_t HatchCount(double v) {
  if (!(v > 0.0)) return 0;
  return v >= 1e9 ? 1000000000 : static_cast<int32_t>(v);
}

// The groups of one HATCH, in order, with a read position.
struct HatchGroups {
  const HatchGroup* group;
  uint32_t count;
  uint32_t next = 0;  // the read position
  bool At(int32_t code) const { return next < count && group[next].code == code; }
  // The value of the group `code` at the read position, taken; `fallback` when absent.
  double Take(int32_t code, double fallback) {
    if (!At(code)) return fallback;
    return group[next++].value;
  }
  // An integer group, saturated as DxfToInt saturates: a value read as a real may lie
  // beyond int32 (an edge type of -21474836480).
  int32_t TakeInt(int32_t code, int32_t fallback) { return GvzTruncToInt32(Take(code, fallback)); }
  int32_t TakeCount(int32_t code) { return HatchCount(Take(code, 0.0)); }
};

// A growing array in a locked block.
template <typename T>
class LockedArray {
 public:
  LockedArray() = default;
  LockedArray(const LockedArray&) = delete;
  LockedArray& operator=(const LockedArray&) = delete;
  ~LockedArray() { DxfFreeLocked(items_); }
  uint32_t size() const { return size_; }
  const T* data() const { return items_; }
  T* data() { return items_; }
  const T& operator[](uint32_t k) const { return items_[k]; }
  void Truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }
  // 0 with error 3 when the array cannot grow.
  int Append(const T& item) {
    if (size_ == capacity_ && !Grow()) return 0;
    items_[size_++] = item;
    return 1;
  }

 private:
  int Grow() {
    uint32_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    uint32_t bytes = 0;
    if (capacity > kDxfMaxPolyVertices || !DxfCheckedMul(capacity, sizeof(T), &bytes)) {
      return DxfFail(kDxfOutOfMemory);
    }
    auto* grown = static_cast<T*>(DxfAllocLocked(bytes));
    if (grown == nullptr) return DxfFail(kDxfOutOfMemory);
    if (size_ > 0) std::memcpy(grown, items_, size_ * sizeof(T));
    DxfFreeLocked(items_);
    items_ = grown;
    capacity_ = capacity;
    return 1;
  }
  T* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

// The points of one or more loops, each point different from the one before it within
// its loop (the loop's first point is compared with nothing before it).
class PointList {
 public:
  uint32_t size() const { return points_.size(); }
  const Pnt2d* data() const { return points_.data(); }
  // Starts a new loop at the end of the list.
  void BeginLoop() { loopStart_ = points_.size(); }
  uint32_t loopStart() const { return loopStart_; }
  void Truncate(uint32_t n) { points_.Truncate(n); }
  // The most points the list may hold: as many as the load's polylines may still take.
  void Limit(uint32_t n) { limit_ = n; }
  // Appends p unless it repeats the loop's last point; 0 with error 3 when the list
  // cannot grow or is at its limit.
  int Add(Pnt2d p) {
    const uint32_t n = points_.size();
    if (n > loopStart_ && points_[n - 1].x == p.x && points_[n - 1].y == p.y) return 1;
    if (n >= limit_) return DxfFail(kDxfOutOfMemory);
    return points_.Append(p);
  }
  int AddAll(const Pnt2d* points, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      if (!Add(points[k])) return 0;
    }
    return 1;
  }

 private:
  LockedArray<Pnt2d> points_;
  uint32_t loopStart_ = 0;
  uint32_t limit_ = kDxfMaxLoadPoints;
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
  Pnt2d point{0, 0};      // 10, 20: a line's start, an arc's centre
  Pnt2d second{0, 0};     // 11, 21: a line's end, an ellipse's major axis end (from its centre)
  double length = 0;      // 40: an arc's radius, an ellipse's minor to major ratio
  double startAngle = 0;  // 50, degrees
  double endAngle = 360;  // 51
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
// points (11, 21) and 12, 22, 13, 23 tangents.
int AddSplineEdge(HatchGroups* in, Pnt2d* curve, PointList* out) {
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
  int32_t n = FlattenSpline(spline, curve, nullptr);
  DxfFreeLocked(scratch);
  if (!out->AddAll(curve, n)) return 0;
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

int AddEdgePath(HatchGroups* in, Pnt2d* curve, PointList* out) {
  int32_t edges = in->TakeCount(93);
  for (int32_t k = 0; k < edges && in->At(72); ++k) {
    int32_t type = in->TakeInt(72, 0);
    if (type == kEdgeSpline) {
      if (!AddSplineEdge(in, curve, out)) return 0;
      continue;
    }
    EdgeGroups e = TakeEdgeGroups(in);
    const int counterClockwise = e.counterClockwise != 0.0;
    int32_t n = 0;
    if (type == kEdgeLine) {
      curve[0] = e.point;
      curve[1] = e.second;
      n = 2;
    } else if (type == kEdgeCircularArc) {
      double from, sweep;
      EdgeSweep(e.startAngle, e.endAngle, counterClockwise, &from, &sweep);
      n = FlattenArc(e.point, e.length, from, sweep, curve);
    } else if (type == kEdgeEllipticArc) {
      double from, sweep;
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
      n = FlattenEllipse(e.point, e.second, ratio, t0, t1, curve);
      if (!counterClockwise) ReversePoints(curve, n);
    }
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

// Every boundary path of a HATCH, flattened: path p is the loop of points
// points[Start(p) .. ends[p]), its first point not repeated at its end.
struct HatchPaths {
  PointList points;
  LockedArray<uint32_t> ends;
  int32_t count() const { return static_cast<int32_t>(ends.size()); }
  uint32_t Start(int32_t p) const { return p == 0 ? 0 : ends[static_cast<uint32_t>(p - 1)]; }
  uint32_t Size(int32_t p) const { return ends[static_cast<uint32_t>(p)] - Start(p); }
  const Pnt2d* Points(int32_t p) const { return points.data() + Start(p); }
};

// Reads the boundary path at the read position as the next loop of `paths`. Anything
// before its 92 group is passed over (the source objects of the path before it: 97 and
// their handles, 330); a path without its 92 group is empty.
int ReadBoundaryPath(HatchGroups* in, Pnt2d* curve, HatchPaths* paths) {
  PointList* out = &paths->points;
  out->BeginLoop();
  while (in->next < in->count && in->group[in->next].code != 92 && in->group[in->next].code != 75) {
    ++in->next;
  }
  if (in->At(92)) {
    int32_t flags = in->TakeInt(92, 0);
    int result =
        (flags & kPathPolyline) != 0 ? AddPolylinePath(in, out) : AddEdgePath(in, curve, out);
    if (!result) return 0;
  }
  const uint32_t start = out->loopStart();
  const uint32_t end = out->size();
  const Pnt2d* p = out->data();
  if (end - start > 1 && p[start].x == p[end - 1].x && p[start].y == p[end - 1].y) {
    out->Truncate(end - 1);
  }
  return paths->ends.Append(out->size());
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
      head.solid = value == kSolidFill;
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

// Appends the loop p[0 .. n) to `all`, running counter-clockwise when `outer`, else
// clockwise, and back to its first point.
int AddLoop(PointList* all, const Pnt2d* p, uint32_t n, int outer) {
  if (n == 0) return 1;
  int reverse = (SignedArea(p, n) < 0.0) == (outer != 0);
  for (uint32_t k = 0; k < n; ++k) {
    if (!all->Add(p[reverse ? (n - k) % n : k])) return 0;
  }
  return all->Add(p[0]);
}

// A new POLYLINE record of the points, closed, placed; filled when `fill` is set.
int StoreHatchRecord(DxfReadState* state, const Pnt2d* points, uint32_t count,
                     const HatchHead& head, const uint32_t* fill,
                     const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfPolyline;
  e->attachSize = 0;
  std::memset(e->payload.bytes, 0, sizeof e->payload.bytes);
  if (fill != nullptr) {
    e->payload.polyline.filled = 1;
    e->payload.polyline.fillColour = *fill;
  }
  int result = StorePolylinePoints(state, e, points, static_cast<int32_t>(count), head.z, 1,
                                   attributes, placement, head.extrusion);
  GlobalUnlock(state->entityTable);
  return result;
}

// A solid fill: one record of every path, the outer one (of the largest area) first and
// counter-clockwise, each other one clockwise and back to the outer path's first point.
int StoreSolidFill(DxfReadState* state, const HatchPaths& paths, const HatchHead& head,
                   const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  if (paths.count() <= 0) return 1;
  int32_t outer = 0;
  double largest = -1.0;
  for (int32_t p = 0; p < paths.count(); ++p) {
    double area = std::fabs(SignedArea(paths.Points(p), paths.Size(p)));
    if (area > largest) {
      largest = area;
      outer = p;
    }
  }
  PointList all;
  if (!AddLoop(&all, paths.Points(outer), paths.Size(outer), 1)) return 0;
  for (int32_t p = 0; p < paths.count(); ++p) {
    if (p == outer) continue;
    if (all.size() > 0) {
      Pnt2d start = all.data()[0];
      if (!AddLoop(&all, paths.Points(p), paths.Size(p), 0) || !all.Add(start)) return 0;
    } else if (!AddLoop(&all, paths.Points(p), paths.Size(p), 1)) {
      return 0;  // the outer path is empty: this one is outer
    }
  }
  const uint32_t colour = attributes.colour;
  return StoreHatchRecord(state, all.data(), all.size(), head, &colour, attributes, placement);
}

int StoreHatch(DxfReadState* state, HatchGroups* in, const HatchHead& head, Pnt2d* curve,
               const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  HatchPaths paths;
  paths.points.Limit(LoadPointsLeft(state));
  for (int32_t p = 0; p < head.paths; ++p) {
    if (!ReadBoundaryPath(in, curve, &paths)) return 0;
  }
  if (head.solid) return StoreSolidFill(state, paths, head, attributes, placement);
  for (int32_t p = 0; p < paths.count(); ++p) {
    if (!StoreHatchRecord(state, paths.Points(p), paths.Size(p), head, nullptr, attributes,
                          placement)) {
      return 0;
    }
  }
  return 1;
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
    // The paths follow the head's group 91.
    HatchGroups in{groups, n};
    while (in.next < in.count && in.group[in.next].code != 91) ++in.next;
    if (in.next < in.count) ++in.next;
    result = StoreHatch(state, &in, head.head, curve, attributes, placement);
  }
  DxfFreeLocked(curve);
  DxfFreeLocked(groups);
  return result;
}

int CountHatch(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The fill, the paths announced and the paths there.
  static constexpr DxfEntityNeeds kNeeds{70, 91, 92};
  DxfCountNeeds needs(copy, kNeeds);
  HatchHeadReader head;
  do {
    if (!ReadGroup(copy, buffer)) return 0;
    NoteEntityPlace(copy);
    head.Apply(copy->group.code, DxfToReal(copy->group.value));
  } while (copy->group.code != 0);
  *records = head.Records();
  return 1;
}
