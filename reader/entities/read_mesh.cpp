// MESH: a mesh of faces over its vertices (groups 10, 20, 30, world points) and its face
// list (93 its size, then as many groups 90: each face's number of corners and then its
// corners' numbers among the vertices, from 0). Each face is drawn as 3DFACE records
// (MeshFaces.h), its edges shown; a corner that names no vertex read before the face list
// is left out. A subdivided mesh keeps these level-0 vertices and faces: they are drawn.
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/MeshFaces.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr int32_t kVertexCode = 10;
constexpr int32_t kFaceListCode = 93;
constexpr int32_t kFaceListEntryCode = 90;

// Walks the MESH's groups up to the next group of code 0 and hands on each group (onGroup),
// each vertex's coordinates (onPoint: the vertex's number and the group), each corner of
// a face (onCorner: the vertex it names, when it names one) and the end of each face
// (onFace). Both passes walk the groups through here.
template <typename OnGroup, typename OnPoint, typename OnCorner, typename OnFace>
int WalkMesh(DxfReadState* state, FileBuff* buffer, OnGroup onGroup, OnPoint onPoint,
             OnCorner onCorner, OnFace onFace) {
  enum { kVertices, kFaceList, kAfter } part = kVertices;
  int64_t vertices = 0;
  int64_t listLeft = 0;     // entries of the face list still to come
  int64_t cornersLeft = 0;  // of the face being read
  int inFace = 0;
  int ok = 1;
  auto endFace = [&] {
    if (inFace && ok) ok = onFace();
    inFace = 0;
    cornersLeft = 0;
  };
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (!ok) return;
    onGroup(group);
    if (part == kVertices) {
      if (group.code == kVertexCode) ++vertices;
      if (group.code == kFaceListCode) {
        listLeft = DxfToInt(group.value);
        part = listLeft > 0 ? kFaceList : kAfter;
      } else if (vertices > 0 && group.code >= 10 && group.code <= 30 && group.code % 10 == 0) {
        ok = onPoint(vertices - 1, group);
      }
      return;
    }
    if (part != kFaceList || group.code != kFaceListEntryCode) return;
    const int32_t value = DxfToInt(group.value);
    if (!inFace) {
      cornersLeft = value;
      inFace = 1;
    } else {
      if (value >= 0 && value < vertices) ok = onCorner(value);
      --cornersLeft;
    }
    if (inFace && cornersLeft <= 0) endFace();
    if (--listLeft == 0) {
      endFace();
      part = kAfter;
    }
  });
  if (result && ok) endFace();
  return result && ok;
}

// What the reading pass needs room for: the vertices, and the entries of the face list
// (a face has fewer corners).
int CountMeshValues(DxfReadState* state, FileBuff* buffer, uint32_t* vertices, uint32_t* entries) {
  const uint32_t saved = buffer->readPos;
  uint32_t v = 0;
  uint32_t e = 0;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    const int32_t code = state->group.code;
    if (code == kVertexCode && v < UINT32_MAX) ++v;
    if (code == kFaceListEntryCode && e < UINT32_MAX) ++e;
  } while (state->group.code != 0);
  buffer->readPos = saved;
  *vertices = v;
  *entries = e;
  return 1;
}

}  // namespace

int ReadMesh(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  uint32_t vertexCount = 0;
  uint32_t entryCount = 0;
  if (!CountMeshValues(state, buffer, &vertexCount, &entryCount)) return 0;
  uint32_t pointBytes = 0;
  uint32_t cornerBytes = 0;
  if (!DxfCheckedMul(vertexCount, sizeof(Pnt3d), &pointBytes) ||
      !DxfCheckedMul(entryCount, sizeof(DxfMeshCorner), &cornerBytes) ||
      pointBytes > UINT32_MAX - cornerBytes - 1) {
    return DxfFail(kDxfOutOfMemory);
  }
  auto* scratch = static_cast<unsigned char*>(DxfAllocLocked(pointBytes + cornerBytes + 1));
  if (scratch == nullptr) return DxfFail(kDxfOutOfMemory);
  auto* points = reinterpret_cast<Pnt3d*>(scratch);
  auto* corners = reinterpret_cast<DxfMeshCorner*>(scratch + pointBytes);

  DxfEntityAttributes attributes(placement);
  int32_t n = 0;  // corners of the face being read
  int result = WalkMesh(
      state, buffer,
      [&](const DxfGroup&) { ApplyAttributeGroup(state, &attributes, kWithLineType); },
      [&](int64_t vertex, const DxfGroup& group) {
        if (vertex < vertexCount) ApplyPointGroup(group, &points[vertex], 1, kPointsXYZ);
        return 1;
      },
      [&](int64_t vertex) {
        if (static_cast<uint32_t>(n) < entryCount && vertex < vertexCount) {
          corners[n++] = DxfMeshCorner{points[vertex], 0};
        }
        return 1;
      },
      [&] {
        const int32_t face = n;
        n = 0;
        return StoreMeshFace(state, corners, face, attributes, placement);
      });
  DxfFreeLocked(scratch);
  return result;
}

int CountMesh(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The records of each face by its corners that name a vertex (groups 10, 93, 90).
  static constexpr DxfEntityNeeds kNeeds{10, 90, 93};
  DxfCountNeeds needs(copy, kNeeds);
  int64_t total = 0;
  int64_t corners = 0;
  int result = WalkMesh(
      copy, buffer, [&](const DxfGroup&) { NoteEntityPlace(copy); },
      [](int64_t, const DxfGroup&) { return 1; },
      [&](int64_t) {
        ++corners;
        return 1;
      },
      [&] {
        total += MeshFaceRecords(corners);
        corners = 0;
        return total <= kDxfMaxRecords ? 1 : DxfFail(kDxfBadFile);
      });
  if (!result) return 0;
  *records = static_cast<int32_t>(total);
  return 1;
}
