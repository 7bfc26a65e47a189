// Polyline data blocks for every reader that makes a POLYLINE record.
#include "reader/entities/PolylineBlock.h"

#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/geometry/Flatten.h"
#include "reader/geometry/Ocs.h"
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"

namespace {

int BlockSize(uint32_t count, uint32_t* size) {
  return count <= kDxfMaxPolyVertices && DxfCheckedMul(count + 1, kDxfPolyRecordSize, size);
}

// Counts `added` more vertices into the load's points: 0 when that is more than it may
// hold (the count never passes kDxfMaxLoadPoints).
int TakeLoadPoints(DxfReadState* state, uint32_t added) {
  if (added > kDxfMaxLoadPoints - state->loadPoints) return 0;
  state->loadPoints += added;
  return 1;
}

Pnt2d XY(const Pnt3d& p) { return Pnt2d{p.x, p.y}; }

}  // namespace

DxfEntity* NewPolylineRecord(DxfReadState* state) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return nullptr;
  e->kind = kDxfPolyline;
  e->attachSize = 0;
  std::memset(e->payload.bytes, 0, sizeof e->payload.bytes);
  return e;
}

int ReadPolylineRecord(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                       DxfPolylineFill fill) {
  DxfEntity* e = NewPolylineRecord(state);
  if (e == nullptr) return 0;
  int result = fill(state, buffer, placement, e);
  GlobalUnlock(state->entityTable);
  return result;
}

int NewPolylineData(DxfReadState* state, DxfEntity* e, uint32_t count) {
  uint32_t size = 0;
  if (!BlockSize(count, &size) || !TakeLoadPoints(state, count)) return DxfFail(kDxfOutOfMemory);
  auto* head = static_cast<DxfPolylineHead*>(DxfAllocLocked(size));
  if (head == nullptr) return DxfFail(kDxfOutOfMemory);
  e->attachData = head;
  e->attachSize = static_cast<int32_t>(size);
  InitPolylineHead(head);
  head->vertexCount = static_cast<int32_t>(count);
  head->vertices = PolylineVerticesOf(e);
  return 1;
}

int GrowPolylineData(DxfReadState* state, DxfEntity* e, uint32_t count) {
  uint32_t size = 0;
  HGLOBAL handle = GlobalHandle(e->attachData);
  const uint32_t before = static_cast<uint32_t>(PolylineHeadOf(e)->vertexCount);
  if (!BlockSize(count, &size) || (count > before && !TakeLoadPoints(state, count - before))) {
    GlobalUnlock(handle);
    GlobalFree(handle);
    e->attachData = nullptr;
    e->attachSize = 0;
    return DxfFail(kDxfOutOfMemory);
  }
  GlobalUnlock(handle);
  e->attachData = nullptr;
  e->attachSize = 0;
  HGLOBAL grown = GlobalReAlloc(handle, size, kDxfMemFlags);
  if (grown == nullptr) {
    GlobalFree(handle);  // a failed reallocation leaves the old block
    return DxfFail(kDxfOutOfMemory);
  }
  void* address = GlobalLock(grown);
  if (address == nullptr) {
    GlobalFree(grown);
    return DxfFail(kDxfOutOfMemory);
  }
  e->attachData = address;
  e->attachSize = static_cast<int32_t>(size);
  PolylineHeadOf(e)->vertexCount = static_cast<int32_t>(count);
  PolylineHeadOf(e)->vertices = PolylineVerticesOf(e);
  return 1;
}

int ExpandPolylineBulges(DxfReadState* state, DxfEntity* e) {
  DxfPolylineHead* head = PolylineHeadOf(e);
  if ((head->flags & kPolylineWorldPoints) != 0) return 1;
  const uint32_t n = static_cast<uint32_t>(head->vertexCount);
  if (n < 1) return 1;
  const int closed = (head->flags & kPolylineClosed) != 0;
  const uint32_t segments = closed ? n : n - 1;

  // The chords of each segment; a polyline without an arc keeps its block as it is. The
  // arcs of the first segments are kept for the second walk (most polylines have no more).
  constexpr uint32_t kKeptArcs = 16;
  DxfBulgeArc kept[kKeptArcs];
  DxfVertex* v = PolylineVerticesOf(e);
  uint64_t total = n;
  int anyBulge = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (v[i].bulge == 0.0) continue;
    anyBulge = 1;
    if (i < segments) {
      const DxfBulgeArc arc =
          MakeBulgeArc(XY(v[i].position), XY(v[(i + 1) % n].position), v[i].bulge);
      if (i < kKeptArcs) kept[i] = arc;
      total += static_cast<uint64_t>(arc.chords - 1);
    }
  }
  if (!anyBulge) return 1;
  if (total > kDxfMaxPolyVertices) return DxfFail(kDxfOutOfMemory);
  if (total > n) {
    if (!GrowPolylineData(state, e, static_cast<uint32_t>(total))) return 0;
    v = PolylineVerticesOf(e);
  }

  // From the last vertex to the first, each vertex and then its arc's inner points move to
  // their final places; those lie at or after the vertex's own index, so no vertex is
  // overwritten before it was read.
  uint32_t slot = static_cast<uint32_t>(total);
  DxfVertex next = v[0];  // the vertex read last: the one after the current, as it was
  for (uint32_t i = n; i-- > 0;) {
    DxfVertex vertex = v[i];
    if (i < segments && vertex.bulge != 0.0) {
      const DxfBulgeArc arc =
          i < kKeptArcs ? kept[i]
                        : MakeBulgeArc(XY(vertex.position), XY((i + 1 < n ? next : v[0]).position),
                                       vertex.bulge);
      // A width that tapers along the segment tapers along its chords.
      const double from = vertex.startWidth;
      const double step = (vertex.endWidth - from) / arc.chords;
      for (int32_t k = arc.chords - 1; k >= 1; --k) {
        DxfVertex inner = vertex;
        Pnt2d point = BulgeArcPoint(arc, k);
        inner.position.x = point.x;
        inner.position.y = point.y;
        inner.bulge = 0.0;
        if (step != 0.0) {
          inner.startWidth = from + step * k;
          inner.endWidth = k + 1 == arc.chords ? vertex.endWidth : from + step * (k + 1);
        }
        v[--slot] = inner;
      }
      if (step != 0.0 && arc.chords > 1) vertex.endWidth = from + step;
    }
    next = vertex;
    vertex.bulge = 0.0;
    v[--slot] = vertex;
  }
  return 1;
}

int CountCodeGroups(DxfReadState* state, FileBuff* buffer, int32_t code, uint32_t most,
                    uint32_t* count) {
  const uint32_t saved = buffer->readPos;
  uint32_t n = 0;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    if (state->group.code == code && n < most) ++n;
  } while (state->group.code != 0);
  buffer->readPos = saved;
  *count = n;
  return 1;
}

int NewPointGroupData(DxfReadState* state, FileBuff* buffer, DxfEntity* e) {
  uint32_t n = 0;
  if (!CountCodeGroups(state, buffer, 10, UINT32_MAX, &n)) return 0;
  return NewPolylineData(state, e, n);
}

void MakePlanePlacement(const Pnt3d& extrusion, double elevation, const DxfInsert* placement,
                        DxfPlanePlacement* out) {
  out->placement = placement;
  out->elevation = elevation;
  out->inPlane = MakeDxfOcs(extrusion, &out->ocs);
  if (out->inPlane) MakeOcsPlacement(out->ocs, elevation, placement, &out->plane);
}

void PlaceInPlane(const DxfPlanePlacement& where, Pnt3d* points, int n) {
  if (where.inPlane) {
    PlaceOcsPoints(where.ocs, where.elevation, &where.plane, points, n);
  } else {
    PlacePoints(points, n, where.placement);
  }
}

void PlacePolylineVertices(DxfReadState* state, DxfEntity* e, const DxfInsert* placement,
                           const Pnt3d& extrusion) {
  DxfPolylineHead* head = PolylineHeadOf(e);
  DxfVertex* v = PolylineVerticesOf(e);
  DxfPlanePlacement where;
  MakePlanePlacement(extrusion, head->elevation.z, placement, &where);
  // Widths are lengths in the polyline's plane: they scale with it.
  const DxfInsert* lengths = where.inPlane ? &where.plane : placement;
  for (int32_t i = 0; i < head->vertexCount; ++i) {
    PlaceInPlane(where, &v[i].position, 1);
    ExtendExtents(state, &v[i].position, 1);
    if (v[i].startWidth != 0.0) v[i].startWidth = PlaceRadius(lengths, v[i].startWidth);
    if (v[i].endWidth != 0.0) v[i].endWidth = PlaceRadius(lengths, v[i].endWidth);
  }
}

namespace {

// The polyline block of `count` vertices, its head in the attributes' colour and line
// type, closed or not; its vertices, or null when there is no memory.
DxfVertex* NewPolylineOf(DxfReadState* state, DxfEntity* e, int32_t count, int closed,
                         const DxfEntityAttributes& attributes) {
  if (!NewPolylineData(state, e, static_cast<uint32_t>(count < 0 ? 0 : count))) return nullptr;
  DxfPolylineHead* head = PolylineHeadOf(e);
  head->colour = static_cast<int32_t>(attributes.colour);
  head->lineType = attributes.lineType;
  head->flags = closed ? 1 : 0;
  return PolylineVerticesOf(e);
}

}  // namespace

int StorePolylinePoints(DxfReadState* state, DxfEntity* e, const Pnt2d* points, int32_t count,
                        double z, int closed, const DxfEntityAttributes& attributes,
                        const DxfInsert* placement, const Pnt3d& extrusion) {
  DxfVertex* v = NewPolylineOf(state, e, count, closed, attributes);
  if (v == nullptr) return 0;
  PolylineHeadOf(e)->elevation.z = z;
  for (int32_t i = 0; i < count; ++i) {
    v[i].position = Pnt3d{points[i].x, points[i].y, z};
  }
  PlacePolylineVertices(state, e, placement, extrusion);
  return 1;
}

int StoreWorldPolyline(DxfReadState* state, DxfEntity* e, const Pnt3d* points, int32_t count,
                       int closed, const DxfEntityAttributes& attributes,
                       const DxfInsert* placement) {
  DxfVertex* v = NewPolylineOf(state, e, count, closed, attributes);
  if (v == nullptr) return 0;
  for (int32_t i = 0; i < count; ++i) v[i].position = points[i];
  PlacePolylineVertices(state, e, placement, kDxfDefaultExtrusion);
  return 1;
}
