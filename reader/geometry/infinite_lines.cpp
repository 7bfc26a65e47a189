// Lines without ends (RAY, XLINE) cut at the drawing's extents, once the ENTITIES section
// is read: a ray from its point to where it leaves the extents' box, a construction line
// from where it enters the box to where it leaves it. They widen nothing: a line that
// misses the box shrinks to the box's point nearest its own. Only when no other record
// gave extents does each stand one unit of its direction long, and widens them.
#include <cmath>
#include <utility>

#include "reader/DxfReader.h"

namespace {

struct Box {
  double minX, minY, maxX, maxY;
};

double Clamp(double v, double low, double high) { return std::fmin(std::fmax(v, low), high); }

Pnt3d ClampXY(const Pnt3d& p, const Box& b) {
  return Pnt3d{Clamp(p.x, b.minX, b.maxX), Clamp(p.y, b.minY, b.maxY), p.z};
}

Pnt3d Along(const Pnt3d& p, const Pnt3d& d, double t) {
  Pnt3d q = {p.x + t * d.x, p.y + t * d.y, p.z + t * d.z};
  if (!std::isfinite(q.z)) q.z = p.z;
  return q;
}

// Narrows [t0, t1] to where p + t d lies between low and high on one axis; false when no
// t does.
bool ClipAxis(double p, double d, double low, double high, double* t0, double* t1) {
  if (d == 0.0) return p >= low && p <= high;
  double a = (low - p) / d;
  double b = (high - p) / d;
  if (a > b) std::swap(a, b);
  *t0 = std::fmax(*t0, a);
  *t1 = std::fmin(*t1, b);
  return *t0 <= *t1;
}

// The line from `start` through `end` (one way for a ray), cut at the box, into start and
// end.
void CutAtBox(const Box& box, DxfInfiniteLine infinite, Pnt3d* start, Pnt3d* end) {
  const Pnt3d p = *start;
  const Pnt3d d = {end->x - p.x, end->y - p.y, end->z - p.z};
  double t0 = infinite == kDxfRay ? 0.0 : -HUGE_VAL;
  double t1 = HUGE_VAL;
  const bool crosses = (d.x != 0.0 || d.y != 0.0) &&
                       ClipAxis(p.x, d.x, box.minX, box.maxX, &t0, &t1) &&
                       ClipAxis(p.y, d.y, box.minY, box.maxY, &t0, &t1);
  Pnt3d a = Along(p, d, t0);
  Pnt3d b = Along(p, d, t1);
  if (!crosses || !std::isfinite(a.x + a.y + b.x + b.y)) a = b = p;
  // On the box's edges, whatever the rounding of the cut.
  *start = ClampXY(a, box);
  *end = ClampXY(b, box);
}

}  // namespace

void CutInfiniteLines(DxfReadState* state) {
  unsigned char* records = state->entityRecords;
  if (state->infiniteLines == 0 || records == nullptr) return;
  const Box box = {state->extMin.x, state->extMin.y, state->extMax.x, state->extMax.y};
  const bool hasBox = box.minX <= box.maxX && box.minY <= box.maxY;
  for (int32_t i = 0; i < state->entityCount; ++i) {
    auto* e = reinterpret_cast<DxfEntity*>(records + kDxfEntitySize * static_cast<uint32_t>(i));
    if (e->kind != kDxfLine) continue;
    const auto infinite = static_cast<DxfInfiniteLine>(e->payload.line.infinite);
    if (infinite == kDxfFiniteLine) continue;
    unsigned char* startAt = PayloadAt(e, offsetof(DxfLinePayload, start));
    unsigned char* endAt = PayloadAt(e, offsetof(DxfLinePayload, end));
    Pnt3d start = LoadPnt3d(startAt);
    Pnt3d end = LoadPnt3d(endAt);
    if (hasBox) {
      CutAtBox(box, infinite, &start, &end);
    } else if (infinite == kDxfXline) {
      const Pnt3d back = {2.0 * start.x - end.x, 2.0 * start.y - end.y, 2.0 * start.z - end.z};
      if (std::isfinite(back.x + back.y + back.z)) start = back;
    }
    StorePnt3d(startAt, start);
    StorePnt3d(endAt, end);
  }
  if (hasBox) return;
  for (int32_t i = 0; i < state->entityCount; ++i) {
    auto* e = reinterpret_cast<DxfEntity*>(records + kDxfEntitySize * static_cast<uint32_t>(i));
    if (e->kind != kDxfLine || e->payload.line.infinite == kDxfFiniteLine) continue;
    const Pnt3d ends[2] = {LoadPnt3d(PayloadAt(e, offsetof(DxfLinePayload, start))),
                           LoadPnt3d(PayloadAt(e, offsetof(DxfLinePayload, end)))};
    ExtendExtents(state, ends, 2);
  }
}
