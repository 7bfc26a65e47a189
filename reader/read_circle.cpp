// CIRCLE: a centre and a radius; the extents take its bounding square.
#include "reader/EntityGroups.h"
#include "reader/Placement.h"

int ReadCircle(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfCircle;
  e->attachSize = 0;
  InitCircle(&e->payload.circle);

  DxfEntityAttributes attributes;
  Pnt3d center = {};
  double thickness = 0.0;
  double radius = 0.0;
  // Values gather in locals, so a group the entity lacks leaves its zero; a repeated 39 or 40
  // replaces the earlier value.
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, &center, 1, kPointsXYZ)) return;
    if (group.code == 39) thickness = DxfToReal(group.value);
    if (group.code == 40) radius = DxfToReal(group.value);
  });
  if (result) {
    PlacePoints(&center, 1, placement);
    radius = PlaceRadius(placement, radius);
    // Taken after placement, so the extents grow by the circle as drawn: centre (5, 3) and radius
    // 2 give (3, 1) and (7, 5).
    Pnt3d corners[2] = {{center.x - radius, center.y - radius, 0.0},
                        {center.x + radius, center.y + radius, 0.0}};
    ExtendExtents(state, corners, 2);
  }
  // Filled on failure too, then with the centre and radius as read, not placed.
  DxfCirclePayload& circle = e->payload.circle;
  circle.colour = attributes.colour;
  circle.lineType = attributes.lineType;
  circle.thickness = thickness;
  circle.radius = radius;
  StorePnt3d(PayloadAt(e, offsetof(DxfCirclePayload, center)), center);

  // No return lies between a successful NewEntity and this unlock; e must not be used after it.
  GlobalUnlock(state->entityTable);
  return result;
}
