// 3DFACE: three or four corners in space, edge flags, colour and line type.
#include "reader/groups/EntityGroups.h"

int Read3DFace(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxf3DFace;
  e->attachSize = 0;
  Init3DFace(&e->payload.face);

  DxfEntityAttributes attributes(placement);
  Pnt3d corners[4] = {};
  int32_t edgeFlags = 0;
  int32_t pointCount = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, corners, 4, kPointsXYZ)) return;
    if (group.code == 70) edgeFlags = DxfToInt(group.value);
  });
  if (result) {
    // A fourth corner on the third, as read, makes a triangle.
    pointCount = SameXY(&corners[2], &corners[3]) ? 3 : 4;
    PlacePoints(corners, 4, placement);
    ExtendExtents(state, corners, pointCount);
  }
  Dxf3DFacePayload& face = e->payload.face;
  face.colour = attributes.colour;
  face.lineType = attributes.lineType;
  face.edgeFlags = edgeFlags;
  face.pointCount = pointCount;
  for (int i = 0; i < 4; ++i) {
    StorePnt3d(PayloadAt(e, offsetof(Dxf3DFacePayload, corners) + sizeof(Pnt3d) * i), corners[i]);
  }

  GlobalUnlock(state->entityTable);
  return result;
}
