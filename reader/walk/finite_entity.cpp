// Placed geometry that the image cannot hold: an entity whose values (or the corners of a
// circle's box that the image stores) are not finite fails the load, since every value
// the image hands on must be a number that a save can write and a reader can read back.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "plugin/DxfAttachData.h"
#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

namespace {

// A NaN fails here as well as an infinity, and one bad coordinate is enough to reject the point.
bool Finite(const Pnt3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The doubles at `offsets` of a packed block, and the points at `points`.
bool FiniteAt(const unsigned char* base, std::initializer_list<size_t> reals,
              std::initializer_list<size_t> points) {
  for (size_t at : reals) {
    // Offsets in a packed block need not be aligned for a double, so the value is copied out
    // rather than read through a cast pointer.
    double v;
    std::memcpy(&v, base + at, sizeof v);
    if (!std::isfinite(v)) return false;
  }
  for (size_t at : points) {
    if (!Finite(LoadPnt3d(base + at))) return false;
  }
  return true;
}

// A centre and radius whose box corners are finite too.
bool FiniteBox(const unsigned char* base, size_t centre, size_t radius) {
  // Finite inputs can still overflow when combined: x = 1e308 with r = 1e308 passes FiniteAt, but
  // x + r = 2e308 exceeds the largest double and becomes infinite. Only x and y are tested, since
  // the radius never widens the box in z.
  Pnt3d c = LoadPnt3d(base + centre);
  double r;
  std::memcpy(&r, base + radius, sizeof r);
  return std::isfinite(c.x - r) && std::isfinite(c.x + r) && std::isfinite(c.y - r) &&
         std::isfinite(c.y + r);
}

bool FiniteAttached(const DxfEntity* e) {
  // An entity without an attached block has nothing to test here, so it passes. The size must be
  // positive before the cast to unsigned below, where a negative one would turn into a huge
  // length.
  if (e->attachData == nullptr || e->attachSize <= 0) return true;
  const auto* block = static_cast<const unsigned char*>(e->attachData);
  uint32_t size = static_cast<uint32_t>(e->attachSize);
  // The size test comes before any read, so every offset used lies inside the block.
  if (e->kind == kDxfText && size >= kDxfTextDataSize) {
    return FiniteAt(block,
                    {offsetof(DxfTextData, height), offsetof(DxfTextData, thickness),
                     offsetof(DxfTextData, widthFactor), offsetof(DxfTextData, obliqueAngle),
                     offsetof(DxfTextData, rotation)},
                    {offsetof(DxfTextData, firstPoint), offsetof(DxfTextData, secondPoint)});
  }
  if (e->kind == kDxfPolyline && size >= kDxfPolyRecordSize) {
    if (!FiniteAt(block,
                  {offsetof(DxfPolylineHead, thickness), offsetof(DxfPolylineHead, startWidth),
                   offsetof(DxfPolylineHead, endWidth)},
                  {offsetof(DxfPolylineHead, elevation)})) {
      return false;
    }
    // The head fills the first record and the vertices follow in records of the same size, so the
    // walk starts one record in. A block of three records tests vertices at one and two record
    // sizes, then stops. Bytes at the end that do not fill a record are not read.
    for (uint32_t at = kDxfPolyRecordSize; at + kDxfPolyRecordSize <= size;
         at += kDxfPolyRecordSize) {
      if (!FiniteAt(block + at,
                    {offsetof(DxfVertex, tangent), offsetof(DxfVertex, startWidth),
                     offsetof(DxfVertex, endWidth), offsetof(DxfVertex, bulge)},
                    {offsetof(DxfVertex, position)})) {
        return false;
      }
    }
  }
  return true;
}

bool FiniteEntity(const DxfEntity* e) {
  const unsigned char* p = e->payload.bytes;
  switch (e->kind) {
    case kDxf3DFace:
      // A point takes three 8-byte doubles, so the four corners start 0, 24, 48 and 72 bytes into
      // the array.
      return FiniteAt(
          p, {},
          {offsetof(Dxf3DFacePayload, corners), offsetof(Dxf3DFacePayload, corners) + 24,
           offsetof(Dxf3DFacePayload, corners) + 48, offsetof(Dxf3DFacePayload, corners) + 72});
    case kDxfSolid:
      return FiniteAt(
          p, {offsetof(DxfSolidPayload, thickness)},
          {offsetof(DxfSolidPayload, corners), offsetof(DxfSolidPayload, corners) + 24,
           offsetof(DxfSolidPayload, corners) + 48, offsetof(DxfSolidPayload, corners) + 72});
    case kDxfArc:
      // The box tested is that of the full circle, whatever part of it the arc's angles cover.
      return FiniteAt(p,
                      {offsetof(DxfArcPayload, thickness), offsetof(DxfArcPayload, radius),
                       offsetof(DxfArcPayload, startAngle), offsetof(DxfArcPayload, endAngle)},
                      {offsetof(DxfArcPayload, center)}) &&
             FiniteBox(p, offsetof(DxfArcPayload, center), offsetof(DxfArcPayload, radius));
    case kDxfCircle:
      return FiniteAt(p,
                      {offsetof(DxfCirclePayload, thickness), offsetof(DxfCirclePayload, radius)},
                      {offsetof(DxfCirclePayload, center)}) &&
             FiniteBox(p, offsetof(DxfCirclePayload, center), offsetof(DxfCirclePayload, radius));
    case kDxfLine:
      return FiniteAt(p, {offsetof(DxfLinePayload, thickness)},
                      {offsetof(DxfLinePayload, start), offsetof(DxfLinePayload, end)});
    case kDxfPoint:
      return FiniteAt(p, {offsetof(DxfPointPayload, thickness), offsetof(DxfPointPayload, angle)},
                      {offsetof(DxfPointPayload, position)});
    // Kinds not listed above are judged by their attached block alone; their payload bytes are not
    // looked at.
    default: return FiniteAttached(e);
  }
}

}  // namespace

// Tests the entities from index `first` to the end of the table and fails the load at the first
// bad one. With first = 5 and entityCount = 8 it looks at 5, 6 and 7.
int CheckEntitiesFinite(DxfReadState* state, int32_t first) {
  // The ENTITIES section keeps the table locked at entityRecords while it reads.
  const unsigned char* base = state->entityRecords;
  // An empty range is a success, and so is a table that is not locked, as there is no record to
  // read.
  if (first >= state->entityCount || base == nullptr) return 1;
  for (int32_t i = first; i < state->entityCount; ++i) {
    const auto* e =
        reinterpret_cast<const DxfEntity*>(base + kDxfEntitySize * static_cast<uint32_t>(i));
    if (!FiniteEntity(e)) return DxfFail(kDxfBadFile);
  }
  return 1;
}
