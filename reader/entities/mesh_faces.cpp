// Mesh faces as 3DFACE records.
#include "reader/entities/MeshFaces.h"

#include "reader/DxfReader.h"
#include "reader/groups/EntityGroups.h"

namespace {

constexpr int32_t kFaceCorners = 4;
constexpr int32_t kClosingEdgeOfTriangle = 4 | 8;  // in the image and as DXF has it

// One record of three or four corners; bit k of `hidden` hides the edge from corner k.
int StoreFace(DxfReadState* state, const Pnt3d* points, int32_t n, int32_t hidden,
              const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxf3DFace;
  e->attachSize = 0;
  Init3DFace(&e->payload.face);
  Pnt3d corners[kFaceCorners] = {points[0], points[1], points[2], points[n == 4 ? 3 : 2]};
  // As a 3DFACE read from a file: a fourth corner on the third makes a triangle, closed by
  // the edge from the fourth.
  if (n == 4 && SameXY(&corners[2], &corners[3])) {
    n = 3;
    hidden = (hidden & ~4) | ((hidden & 8) != 0 ? 4 : 0);
  }
  // A triangle's closing edge is edge 2 of its three corners, and edge 3 of the four a
  // saved 3DFACE repeats its third corner into: hidden, it is hidden as both.
  if (n == 3 && (hidden & 4) != 0) hidden |= kClosingEdgeOfTriangle;
  PlacePoints(corners, kFaceCorners, placement);
  ExtendExtents(state, corners, n);
  Dxf3DFacePayload& face = e->payload.face;
  face.colour = attributes.colour;
  face.lineType = attributes.lineType;
  face.edgeFlags = hidden;
  face.pointCount = n;
  for (int i = 0; i < kFaceCorners; ++i) {
    StorePnt3d(PayloadAt(e, offsetof(Dxf3DFacePayload, corners) + sizeof(Pnt3d) * i), corners[i]);
  }
  GlobalUnlock(state->entityTable);
  return 1;
}

}  // namespace

int StoreMeshFace(DxfReadState* state, const DxfMeshCorner* corners, int32_t n,
                  const DxfEntityAttributes& attributes, const DxfInsert* placement) {
  if (n <= 0) return 1;
  Pnt3d points[kFaceCorners];
  int32_t hidden = 0;
  if (n <= kFaceCorners) {
    for (int32_t k = 0; k < kFaceCorners; ++k) {
      const DxfMeshCorner& c = corners[k < n ? k : n - 1];
      points[k] = c.point;
      if (k < n && c.hidden) hidden |= 1 << k;
    }
    return StoreFace(state, points, n < 3 ? 3 : n, hidden, attributes, placement);
  }
  // A fan: each piece takes the first corner and the next three (or two) of the outline.
  for (int32_t a = 1; a < n - 1;) {
    const int32_t b = n - a < kFaceCorners ? n : a + kFaceCorners - 1;  // one past the last
    const int32_t count = b - a + 1;
    points[0] = corners[0].point;
    hidden = a == 1 ? corners[0].hidden : 1;  // from the first corner: an inner edge after it
    for (int32_t k = 0; a + k < b; ++k) {
      points[k + 1] = corners[a + k].point;
      const bool last = a + k == b - 1;
      // The edge back to the first corner is inner unless the piece ends the outline.
      const int edgeHidden = last ? (b == n ? corners[n - 1].hidden : 1) : corners[a + k].hidden;
      if (edgeHidden) hidden |= 1 << (k + 1);
    }
    if (!StoreFace(state, points, count, hidden, attributes, placement)) return 0;
    a = b - 1;
  }
  return 1;
}
