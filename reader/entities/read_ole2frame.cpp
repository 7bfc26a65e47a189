// OLE2FRAME: an embedded object of another program, drawn as the outline of the rectangle
// it fills, from its upper left (10, 20, 30) to its lower right corner (11, 21, 31). One
// record.
#include "reader/entities/PolylineBlock.h"
#include "reader/groups/EntityGroups.h"

namespace {

int ReadOle2FrameBlock(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                       DxfEntity* e) {
  DxfEntityAttributes attributes(placement);
  Pnt3d corners[2] = {};
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    ApplyPointGroup(group, corners, 2, kPointsXYZ);
  });
  if (!result) return 0;
  const Pnt3d& a = corners[0];
  const Pnt3d& b = corners[1];
  const Pnt3d outline[4] = {a, {b.x, a.y, a.z}, b, {a.x, b.y, b.z}};
  return StoreWorldPolyline(state, e, outline, 4, 1, attributes, placement);
}

}  // namespace

int ReadOle2Frame(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadPolylineRecord(state, buffer, placement, ReadOle2FrameBlock);
}
