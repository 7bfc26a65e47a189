// The groups of a HATCH and its boundary paths, flattened. Group codes repeat with other
// meanings in the parts of a HATCH, so its groups are read into one block first and then
// parsed in order; each boundary path is flattened once, into one list of points that
// the fill, the pattern and the outline all draw from.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "plugin/DxfRecords.h"
#include "reader/entities/PolylineBlock.h"

struct HatchGroup {
  int32_t code;
  double value;
};

// A count the drawing gives: 0 for none or a negative one, at most 10^9.
inline int32_t HatchCount(double v) {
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
  // Moves the read position to the next group of `code` (or to the end).
  void SkipTo(int32_t code) {
    while (next < count && group[next].code != code) ++next;
  }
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
  DxfLockedArray<Pnt2d> points_;
  uint32_t loopStart_ = 0;
  uint32_t limit_ = kDxfMaxLoadPoints;
};

// Every boundary path of a HATCH, flattened. Path p is the loop of points
// points[PathStart(p) .. pathEnds[p]), its first point not repeated at its end. An edge
// path may hold several contours, one after the other (the outlines of letters, say):
// each closes on itself and the next begins elsewhere. The contours of all paths are
// the loops of points[LoopStart(c) .. loopEnds[c]); a path of one contour is one loop.
struct HatchPaths {
  PointList points;
  DxfLockedArray<uint32_t> pathEnds;
  DxfLockedArray<uint32_t> loopEnds;
  int32_t count() const { return static_cast<int32_t>(pathEnds.size()); }
  uint32_t PathStart(int32_t p) const {
    return p == 0 ? 0 : pathEnds[static_cast<uint32_t>(p - 1)];
  }
  uint32_t PathSize(int32_t p) const { return pathEnds[static_cast<uint32_t>(p)] - PathStart(p); }
  const Pnt2d* PathPoints(int32_t p) const { return points.data() + PathStart(p); }
  int32_t loopCount() const { return static_cast<int32_t>(loopEnds.size()); }
  uint32_t LoopStart(int32_t c) const {
    return c == 0 ? 0 : loopEnds[static_cast<uint32_t>(c - 1)];
  }
  uint32_t LoopSize(int32_t c) const { return loopEnds[static_cast<uint32_t>(c)] - LoopStart(c); }
  const Pnt2d* LoopPoints(int32_t c) const { return points.data() + LoopStart(c); }
};

// Reads the boundary path at the read position into `paths` as its next path. Anything
// before its 92 group is passed over (the source objects of the path before it: 97 and
// their handles, 330); a path without its 92 group is empty. `curve` holds
// kFlattenMaxPoints points. 0 after an error code (3).
[[nodiscard]] int ReadBoundaryPath(HatchGroups* in, Pnt2d* curve, HatchPaths* paths);
