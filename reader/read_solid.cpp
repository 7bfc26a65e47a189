// SOLID: a filled triangle or quadrilateral in the plane (no z), with a thickness and a
// colour but no line type.
#include "reader/EntityGroups.h"

int SameXY(const Pnt3d* p, const Pnt3d* q) { return p->x == q->x && p->y == q->y; }

int ReadSolid(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfSolid;
  e->attachSize = 0;
  InitSolid(&e->payload.solid);

  DxfEntityAttributes attributes;
  Pnt3d corners[4] = {};
  double thickness = 0.0;
  int32_t pointCount = 0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kNoLineType)) return;
    if (ApplyPointGroup(group, corners, 4, kPointsXY)) return;
    if (group.code == 39) thickness = DxfToReal(group.value);
  });
  if (result) {
    // A fourth corner on the third, as read, makes a triangle.
    pointCount = SameXY(&corners[2], &corners[3]) ? 3 : 4;
    PlacePoints(corners, 4, placement);
    ExtendExtents(state, corners, pointCount);
  }
  DxfSolidPayload& solid = e->payload.solid;
  solid.colour = attributes.colour;
  solid.thickness = thickness;
  solid.pointCount = pointCount;
  for (int i = 0; i < 4; ++i) {
    StorePnt3d(PayloadAt(e, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d) * i), corners[i]);
  }

  GlobalUnlock(state->entityTable);
  return result;
}
