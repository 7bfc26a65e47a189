// POINT: a position, an angle and a thickness; a colour but no line type.
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"

// Gathers the groups of one POINT in locals, carries position and angle through the placement,
// then fills the payload of a new entity record that has no attached data.
int ReadPoint(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfPoint;
  e->attachSize = 0;
  InitPoint(&e->payload.point);

  DxfEntityAttributes attributes(placement);
  Pnt3d position = {};
  double thickness = 0.0;
  double angle = 0.0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kNoLineType)) return;
    if (ApplyPointGroup(group, &position, 1, kPointsXYZ)) return;
    if (group.code == 39) thickness = DxfGroupReal(group);
    if (group.code == 50) angle = DxfGroupReal(group);
  });
  // Placing waits for the last group, since position and angle may come in any order; a failed
  // read leaves the extents untouched.
  if (result) {
    PlacePoints(&position, 1, placement);
    angle = PlaceTurn(placement, angle);
    ExtendExtents(state, &position, 1);
  }
  DxfPointPayload& point = e->payload.point;
  point.colour = attributes.colour;
  point.thickness = thickness;
  point.angle = angle;
  StorePnt3d(PayloadAt(e, offsetof(DxfPointPayload, position)), position);

  // Reached after a failed read too, so the entity table that NewEntity left locked is released
  // either way.
  GlobalUnlock(state->entityTable);
  return result;
}
