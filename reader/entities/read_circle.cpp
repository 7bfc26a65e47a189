// CIRCLE: a centre and a radius in its own plane; the extents take its bounding square.
#include "reader/geometry/Ocs.h"
#include "reader/geometry/Placement.h"
#include "reader/groups/EntityGroups.h"

// Gathers the groups into locals, places the centre and radius, then fills the record. The entity
// table stays locked from NewEntity to the GlobalUnlock at the end, so a failed read falls through
// to it instead of returning early.
int ReadCircle(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfCircle;
  e->attachSize = 0;
  InitCircle(&e->payload.circle);

  DxfEntityAttributes attributes(placement);
  Pnt3d center = {};
  double thickness = 0.0;
  double radius = 0.0;
  Pnt3d extrusion = kDxfDefaultExtrusion;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, &center, 1, kPointsXYZ)) return;
    if (ApplyExtrusionGroup(group, &extrusion)) return;
    if (group.code == 39) thickness = DxfGroupReal(group);
    if (group.code == 40) radius = DxfGroupReal(group);
  });
  if (result) {
    DxfInsert plane;
    // Moves the centre in place and yields the placement that the radius must go through too, so
    // both are final before the corners are taken.
    const DxfInsert* place = PlaceInOcs(extrusion, &center, 1, placement, &plane);
    radius = PlaceRadius(place, radius);
    // A placed centre (10, 5) with radius 2 gives (8, 3) and (12, 7).
    Pnt3d corners[2] = {{center.x - radius, center.y - radius, 0.0},
                        {center.x + radius, center.y + radius, 0.0}};
    ExtendExtents(state, corners, 2);
  }
  DxfCirclePayload& circle = e->payload.circle;
  circle.colour = attributes.colour;
  circle.lineType = attributes.lineType;
  circle.thickness = thickness;
  circle.radius = radius;
  StorePnt3d(PayloadAt(e, offsetof(DxfCirclePayload, center)), center);

  GlobalUnlock(state->entityTable);
  return result;
}
