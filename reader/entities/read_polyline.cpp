// POLYLINE with its VERTEX entities up to SEQEND, into a polyline data block: the head,
// then one vertex record per VERTEX. The vertices are counted first, so that the block is
// made at their number and the vertices are read straight into place; bulges then grow
// it once more by the points of their arcs. A mesh (polyface or polygon mesh) is drawn as
// its faces instead (PolylineMesh.h).
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/entities/PolylineMesh.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

int IsName(const DxfGroup& group, const char* name) {
  return group.code == 0 && std::strcmp(group.value, name) == 0;
}

void ApplyHeadGroup(const DxfGroup& group, DxfPolylineHead* head) {
  switch (group.code) {
    case 10: head->elevation.x = DxfGroupReal(group); break;
    case 20: head->elevation.y = DxfGroupReal(group); break;
    case 30: head->elevation.z = DxfGroupReal(group); break;
    case 39: head->thickness = DxfGroupReal(group); break;
    case 40: head->startWidth = DxfGroupReal(group); break;
    case 41: head->endWidth = DxfGroupReal(group); break;
    case 66: head->verticesFollow = DxfToInt(group.value); break;
    case 70: head->flags = DxfToInt(group.value); break;
    case 71: head->meshM = DxfToInt(group.value); break;
    case 72: head->meshN = DxfToInt(group.value); break;
    case 73: head->smoothM = DxfToInt(group.value); break;
    case 74: head->smoothN = DxfToInt(group.value); break;
    case 75: head->curveType = DxfToInt(group.value); break;
    default: break;
  }
}

// A vertex's own layer, colour and line type are not read: the head's apply to all.
void ApplyVertexGroup(const DxfGroup& group, DxfVertex* vertex) {
  switch (group.code) {
    case 10: vertex->position.x = DxfGroupReal(group); break;
    case 20: vertex->position.y = DxfGroupReal(group); break;
    case 30: vertex->position.z = DxfGroupReal(group); break;
    case 40: vertex->startWidth = DxfGroupReal(group); break;
    case 41: vertex->endWidth = DxfGroupReal(group); break;
    case 42: vertex->bulge = DxfGroupReal(group); break;
    case 50: vertex->tangent = DxfGroupReal(group); break;
    case 70: vertex->flags = DxfToInt(group.value); break;
    case 71: vertex->index1 = DxfToInt(group.value); break;
    case 72: vertex->index2 = DxfToInt(group.value); break;
    case 73: vertex->index3 = DxfToInt(group.value); break;
    case 74: vertex->index4 = DxfToInt(group.value); break;
    default: break;
  }
}

// Counts the VERTEX entities up to the first SEQEND and takes the flags of the head (its
// group 70, before its first group of code 0), leaving readPos where it was.
int CountVertices(DxfReadState* state, FileBuff* buffer, uint32_t* count, int32_t* flags) {
  uint32_t saved = buffer->readPos;
  const DxfGroup& group = state->group;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    if (group.code == 70) *flags = DxfToInt(group.value);
  } while (group.code != 0);
  uint32_t n = 0;
  while (!IsName(group, "SEQEND")) {
    if (IsName(group, "VERTEX")) ++n;
    if (!ReadGroup(state, buffer)) return 0;
  }
  buffer->readPos = saved;
  *count = n;
  return 1;
}

int ReadPolylineBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                      DxfEntity* e, uint32_t count) {
  if (!NewPolylineData(state, e, count)) return 0;
  DxfPolylineHead* head = PolylineHeadOf(e);
  DxfVertex* vertices = PolylineVerticesOf(e);

  DxfEntityAttributes attributes(placement);
  Pnt3d extrusion = kDxfDefaultExtrusion;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    ApplyHeadGroup(group, head);
  });
  head->colour = static_cast<int32_t>(attributes.colour);
  head->lineType = attributes.lineType;
  if (!result) return 0;

  // The vertex records take the groups of code 0 that follow, in order, whatever their
  // names: the count said how many there are before SEQEND.
  for (uint32_t i = 0; i < count; ++i) {
    DxfVertex* vertex = &vertices[i];
    InitPolyVertex(vertex);
    // A vertex of a 2D polyline without widths of its own takes the POLYLINE's defaults.
    int startGiven = (head->flags & kPolylineWorldPoints) != 0;
    int endGiven = startGiven;
    if (!ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
          startGiven |= group.code == 40;
          endGiven |= group.code == 41;
          ApplyVertexGroup(group, vertex);
        })) {
      return 0;
    }
    if (!startGiven) vertex->startWidth = head->startWidth;
    if (!endGiven) vertex->endWidth = head->endWidth;
  }
  // Pass over whatever else stands before the SEQEND, as the count pass does, so that
  // both passes leave the polyline at the same group.
  while (!IsName(state->group, "SEQEND")) {
    if (!ReadGroup(state, buffer)) return 0;
  }
  // Arcs are drawn in the polyline's own coordinates, then every point is placed. A 2D
  // polyline lies in its own plane at the POLYLINE's z; 3D polylines and meshes give
  // world points.
  const int worldPoints = (head->flags & kPolylineWorldPoints) != 0;
  if (!ExpandPolylineBulges(state, e)) return 0;  // may move the block: head is stale afterwards
  PlacePolylineVertices(state, e, placement, worldPoints ? kDxfDefaultExtrusion : extrusion);
  return 1;
}

}  // namespace

void InitPolylineHead(DxfPolylineHead* head) {
  std::memset(head, 0, sizeof *head);
  head->verticesFollow = 1;
}

void InitPolyVertex(DxfVertex* vertex) { std::memset(vertex, 0, sizeof *vertex); }

int ReadPolyline(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  uint32_t count = 0;
  int32_t flags = 0;
  if (!CountVertices(state, buffer, &count, &flags)) return 0;
  if (IsPolylineMesh(flags)) {
    DxfPolylineHead head;
    InitPolylineHead(&head);
    DxfEntityAttributes attributes(placement);
    return ReadEntityGroups(state, buffer,
                            [&](const DxfGroup& group) {
                              if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
                              ApplyHeadGroup(group, &head);
                            }) &&
           ReadPolylineMesh(state, buffer, placement, head, attributes, count);
  }
  DxfEntity* e = NewPolylineRecord(state);
  if (e == nullptr) return 0;
  int result = ReadPolylineBlock(state, buffer, placement, e, count);
  GlobalUnlock(state->entityTable);
  return result;
}

int CountPolyline(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // One record up to the SEQEND, or the faces of a mesh: the head's flags (70) decide, and
  // a mesh's sizes (71 to 74).
  static constexpr DxfEntityNeeds kNeeds{70, 71, 72, 73, 74};
  DxfCountNeeds needs(copy, kNeeds);
  DxfPolylineHead head;
  InitPolylineHead(&head);
  if (!ReadEntityGroups(copy, buffer, [&](const DxfGroup& group) {
        NoteEntityPlace(copy);
        ApplyHeadGroup(group, &head);
      })) {
    return 0;
  }
  if (IsPolylineMesh(head.flags)) return CountPolylineMesh(copy, buffer, head, records);
  DxfCountNeeds names(copy, kDxfNamesOnly);  // the vertices up to the SEQEND
  while (!IsName(copy->group, "SEQEND")) {
    if (!ReadGroup(copy, buffer)) return 0;
  }
  *records = 1;
  return 1;
}
