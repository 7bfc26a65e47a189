// The faces of meshes (a polyface or polygon mesh POLYLINE, a MESH) as 3DFACE records,
// one a face: the image's record of a face holds four corners at the most, so a face of
// more is a fan of quadrilaterals from its first corner, whose inner edges are hidden.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"

struct DxfEntityAttributes;

// A corner of a face: its point (the mesh's own, before the placement) and whether the
// edge from it to the next corner is hidden.
struct DxfMeshCorner {
  Pnt3d point;
  int hidden;
};

// The 3DFACE records of a face of `corners` corners: none without a corner, one for up
// to four, one more for every two corners beyond four.
inline int32_t MeshFaceRecords(int64_t corners) {
  if (corners <= 0) return 0;
  if (corners <= 4) return 1;
  const int64_t records = 1 + (corners - 3) / 2;
  return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

// Stores the face of `n` corners as MeshFaceRecords(n) 3DFACE records in the entity's
// colour and line type, placed and in the extents. A face of one or two corners (a point,
// an edge) repeats its last one into a triangle.
[[nodiscard]] int StoreMeshFace(DxfReadState* state, const DxfMeshCorner* corners, int32_t n,
                                const DxfEntityAttributes& attributes, const DxfInsert* placement);
