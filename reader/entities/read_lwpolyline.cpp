// LWPOLYLINE: the light-weight polyline, one entity with all its vertices (groups 10 and
// 20 start and finish each, 42 its bulge), into the same polyline data block as a 2D
// POLYLINE with those vertices: closed (group 70, bit 1) or open, at its elevation (38).
// Its widths are the vertices' (40 and 41 after a vertex's point) or else, for every
// vertex, the constant width (43).

#include "plugin/DxfErrors.h"
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

namespace {

int ReadLwPolylineBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                        DxfEntity* e) {
  if (!NewPointGroupData(state, buffer, e)) return 0;
  DxfPolylineHead* head = PolylineHeadOf(e);
  DxfVertex* vertices = PolylineVerticesOf(e);

  DxfEntityAttributes attributes(placement);
  int64_t current = -1;  // the vertex that groups 20 and 42 belong to
  double elevation = 0.0;
  double constantWidth = 0.0;  // group 43, unless a vertex gives widths of its own
  int variableWidth = 0;
  Pnt3d extrusion = kDxfDefaultExtrusion;  // the plane the vertices lie in
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    switch (group.code) {
      case 10:
        ++current;
        vertices[current].position.x = DxfGroupReal(group);
        break;
      case 20:
        if (current >= 0) vertices[current].position.y = DxfGroupReal(group);
        break;
      case 42:
        if (current >= 0) vertices[current].bulge = DxfGroupReal(group);
        break;
      case 40:
        if (current < 0) break;
        vertices[current].startWidth = DxfGroupReal(group);
        variableWidth = 1;
        break;
      case 41:
        if (current < 0) break;
        vertices[current].endWidth = DxfGroupReal(group);
        variableWidth = 1;
        break;
      case 43: constantWidth = DxfGroupReal(group); break;
      case 38: elevation = DxfGroupReal(group); break;
      case 39: head->thickness = DxfGroupReal(group); break;
      case 70: head->flags = DxfToInt(group.value) & kPolylineClosed; break;
      default: break;
    }
  });
  head->colour = static_cast<int32_t>(attributes.colour);
  head->lineType = attributes.lineType;
  if (!result) return 0;
  head->elevation.z = elevation;
  for (int32_t i = 0; i < head->vertexCount; ++i) {
    vertices[i].position.z = elevation;
    if (!variableWidth) vertices[i].startWidth = vertices[i].endWidth = constantWidth;
  }
  if (!ExpandPolylineBulges(state, e)) return 0;
  PlacePolylineVertices(state, e, placement, extrusion);
  return 1;
}

}  // namespace

int ReadLwPolyline(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadLwPolylineBlock);
}
