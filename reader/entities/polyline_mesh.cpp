// The faces of polyface and polygon meshes.
#include "reader/entities/PolylineMesh.h"

#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/MeshFaces.h"
#include "reader/groups/EntityGroups.h"

namespace {

constexpr int32_t kClosedM = 1;
constexpr int32_t kSmoothed = 4;
constexpr int32_t kClosedN = 32;
constexpr int32_t kFittedVertex = 8;  // VERTEX flag: made by smoothing the mesh
constexpr int32_t kLocationVertex = 64;
constexpr int32_t kFaceRecord = 128;

// What the walk takes of a VERTEX.
struct MeshVertex {
  int32_t flags = 0;
  int32_t index[4] = {0, 0, 0, 0};  // 71 to 74
  Pnt3d position = {0.0, 0.0, 0.0};
};

int IsName(const DxfGroup& group, const char* name) {
  return group.code == 0 && std::strcmp(group.value, name) == 0;
}

// Walks the entities from the current group up to the SEQEND, handing each VERTEX to
// onVertex (1, or 0 after an error code was set); other entities are passed over. The
// points are read only `withPoints`.
template <typename OnVertex>
int WalkMeshVertices(DxfReadState* state, FileBuff* buffer, int withPoints, OnVertex onVertex) {
  for (;;) {
    const DxfGroup& current = state->group;
    if (IsName(current, "SEQEND")) return 1;
    if (!IsName(current, "VERTEX")) {
      if (!ReadGroup(state, buffer)) return 0;
      continue;
    }
    MeshVertex v;
    int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
      const int32_t code = group.code;
      if (code == 70) {
        v.flags = DxfToInt(group.value);
      } else if (code >= 71 && code <= 74) {
        v.index[code - 71] = DxfToInt(group.value);
      } else if (withPoints) {
        ApplyPointGroup(group, &v.position, 1, kPointsXYZ);
      }
    });
    if (!result || !onVertex(v)) return 0;
  }
}

int IsFaceRecord(const MeshVertex& v) {
  return (v.flags & kFaceRecord) != 0 && (v.flags & kLocationVertex) == 0;
}

// The corners of a face record among the `known` vertices read before it: the numbers
// that name one of them, in order; into `corners` (positions from `points` when given).
int32_t FaceCorners(const MeshVertex& face, int64_t known, const Pnt3d* points,
                    DxfMeshCorner* corners) {
  int32_t n = 0;
  for (int32_t index : face.index) {
    const int64_t i = index < 0 ? -static_cast<int64_t>(index) : index;
    if (i < 1 || i > known) continue;
    if (points != nullptr) corners[n] = DxfMeshCorner{points[i - 1], index < 0};
    ++n;
  }
  return n;
}

// The grid of a polygon mesh: rows x columns of the `count` vertices of one kind.
struct MeshGrid {
  int64_t rows, columns, count;
  int closedM, closedN;
};

MeshGrid GridOf(const DxfPolylineHead& head, int64_t fitted, int64_t others) {
  const int smoothed =
      (head.flags & kSmoothed) != 0 && head.smoothM >= 2 && head.smoothN >= 2 && fitted > 0;
  MeshGrid g;
  g.rows = smoothed ? head.smoothM : head.meshM;
  g.columns = smoothed ? head.smoothN : head.meshN;
  g.count = smoothed ? fitted : others;
  g.closedM = (head.flags & kClosedM) != 0;
  g.closedN = (head.flags & kClosedN) != 0;
  return g;
}

int UsesFitted(const DxfPolylineHead& head, int64_t fitted) {
  return (head.flags & kSmoothed) != 0 && head.smoothM >= 2 && head.smoothN >= 2 && fitted > 0;
}

// Hands each cell of the grid whose four corners are among its vertices to onCell (the
// corners' numbers from 0, around the cell); stops at the first 0 it returns.
template <typename OnCell>
int ForEachCell(const MeshGrid& g, OnCell onCell) {
  if (g.rows < 2 || g.columns < 2) return 1;
  const int64_t rows = g.closedM ? g.rows : g.rows - 1;
  const int64_t columns = g.closedN ? g.columns : g.columns - 1;
  for (int64_t m = 0; m < rows && m * g.columns < g.count; ++m) {
    const int64_t m1 = m + 1 < g.rows ? m + 1 : 0;
    for (int64_t n = 0; n < columns; ++n) {
      const int64_t n1 = n + 1 < g.columns ? n + 1 : 0;
      const int64_t a = m * g.columns + n;
      const int64_t d = m1 * g.columns + n;
      if (a >= g.count || d >= g.count) break;  // and so every later cell of the row
      const int64_t b = m * g.columns + n1;
      const int64_t c = m1 * g.columns + n1;
      if (b >= g.count || c >= g.count) continue;
      if (!onCell(a, b, c, d)) return 0;
    }
  }
  return 1;
}

}  // namespace

int ReadPolylineMesh(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                     const DxfPolylineHead& head, const DxfEntityAttributes& attributes,
                     uint32_t vertices) {
  // The points, in file order; a polygon mesh keeps its fitted vertices apart, after the
  // others.
  uint32_t bytes = 0;
  if (!DxfCheckedMul(vertices + 1, sizeof(Pnt3d), &bytes)) return DxfFail(kDxfOutOfMemory);
  auto* points = static_cast<Pnt3d*>(DxfAllocLocked(bytes));
  if (points == nullptr) return DxfFail(kDxfOutOfMemory);
  int result;
  if ((head.flags & kDxfPolyface) != 0) {
    int64_t known = 0;
    result = WalkMeshVertices(state, buffer, 1, [&](const MeshVertex& v) {
      if (!IsFaceRecord(v)) {
        if (known < vertices) points[known++] = v.position;
        return 1;
      }
      DxfMeshCorner corners[4];
      const int32_t n = FaceCorners(v, known, points, corners);
      return StoreMeshFace(state, corners, n, attributes, placement);
    });
  } else {
    int64_t fitted = 0;
    int64_t others = 0;
    Pnt3d* fittedPoints = points + vertices;  // grows downwards
    result = WalkMeshVertices(state, buffer, 1, [&](const MeshVertex& v) {
      if (fitted + others < vertices) {
        if ((v.flags & kFittedVertex) != 0) {
          *(fittedPoints - fitted) = v.position;
          ++fitted;
        } else {
          points[others++] = v.position;
        }
      }
      return 1;
    });
    const int fromFitted = UsesFitted(head, fitted);
    if (result) {
      result = ForEachCell(
          GridOf(head, fitted, others), [&](int64_t a, int64_t b, int64_t c, int64_t d) {
            const int64_t at[4] = {a, b, c, d};
            DxfMeshCorner corners[4];
            for (int k = 0; k < 4; ++k) {
              corners[k] = DxfMeshCorner{fromFitted ? *(fittedPoints - at[k]) : points[at[k]], 0};
            }
            return StoreMeshFace(state, corners, 4, attributes, placement);
          });
    }
  }
  DxfFreeLocked(points);
  return result;
}

int CountPolylineMesh(DxfReadState* copy, FileBuff* buffer, const DxfPolylineHead& head,
                      int32_t* records) {
  static constexpr DxfCodeSet kVertexCodes{70, 71, 72, 73, 74};  // flags, corners
  DxfCountNeeds needs(copy, kVertexCodes);
  int64_t faces = 0;
  int result;
  if ((head.flags & kDxfPolyface) != 0) {
    int64_t known = 0;
    result = WalkMeshVertices(copy, buffer, 0, [&](const MeshVertex& v) {
      if (!IsFaceRecord(v)) {
        ++known;
      } else if (FaceCorners(v, known, nullptr, nullptr) > 0) {
        ++faces;
      }
      return 1;
    });
  } else {
    int64_t fitted = 0;
    int64_t others = 0;
    result = WalkMeshVertices(copy, buffer, 0, [&](const MeshVertex& v) {
      ++((v.flags & kFittedVertex) != 0 ? fitted : others);
      return 1;
    });
    if (result) {
      ForEachCell(GridOf(head, fitted, others), [&](int64_t, int64_t, int64_t, int64_t) {
        ++faces;
        return 1;
      });
    }
  }
  if (!result) return 0;
  if (faces > kDxfMaxRecords) return DxfFail(kDxfBadFile);
  *records = static_cast<int32_t>(faces);
  return 1;
}
