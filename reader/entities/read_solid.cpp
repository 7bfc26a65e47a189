// SOLID: a filled triangle or quadrilateral in its own plane (no z), with a thickness and
// a colour but no line type.
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"

int SameXY(const Pnt3d* p, const Pnt3d* q) { return p->x == q->x && p->y == q->y; }

int ReadSolid(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfSolid;
  e->attachSize = 0;
  InitSolid(&e->payload.solid);

  DxfEntityAttributes attributes(placement);
  Pnt3d corners[4] = {};
  double thickness = 0.0;
  int32_t pointCount = 0;
  Pnt3d extrusion = kDxfDefaultExtrusion;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kNoLineType)) return;
    if (ApplyPointGroup(group, corners, 4, kPointsXY)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    if (group.code == 39) thickness = DxfGroupReal(group);
  });
  if (result) {
    // A fourth corner on the third, as read, makes a triangle.
    pointCount = SameXY(&corners[2], &corners[3]) ? 3 : 4;
    DxfInsert plane;
    PlaceInOcs(extrusion, corners, 4, placement, &plane);
    for (Pnt3d& corner : corners) corner.z = 0.0;  // a SOLID keeps no z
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
