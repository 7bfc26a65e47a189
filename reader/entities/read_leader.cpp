// LEADER: a polyline record through its vertices (groups 10, 20, 30, one vertex per group
// 10), in world coordinates. Its arrow head, hook line and spline fit are not drawn.
#include "reader/entities/PolylineBlock.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

namespace {

int ReadLeaderBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                    DxfEntity* e) {
  if (!NewPointGroupData(state, buffer, e)) return 0;
  DxfVertex* vertices = PolylineVerticesOf(e);
  int64_t last = -1;  // the vertex that the latest group 10 began
  DxfEntityAttributes attributes(placement);
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (group.code == 10) ++last;
    if (last < 0 || (group.code != 10 && group.code != 20 && group.code != 30)) return;
    Pnt3d& p = vertices[last].position;
    const double value = DxfGroupReal(group);
    if (group.code == 10) p.x = value;
    if (group.code == 20) p.y = value;
    if (group.code == 30) p.z = value;
  });
  DxfPolylineHead* head = PolylineHeadOf(e);
  head->colour = static_cast<int32_t>(attributes.colour);
  head->lineType = attributes.lineType;
  if (!result) return 0;
  PlacePolylineVertices(state, e, placement, kDxfDefaultExtrusion);
  return 1;
}

}  // namespace

int ReadLeader(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadLeaderBlock);
}
