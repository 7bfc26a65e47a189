// The closed filled arrow head as a SOLID record.
#include "reader/entities/ArrowHead.h"

#include "reader/DxfReader.h"

// The direction runs from the tip back to the base and must have length 1, or the head comes out
// longer or shorter than asked.
int StoreArrowHead(DxfReadState* state, const Pnt3d& tip, const Pnt3d& direction, double length,
                   uint32_t colour, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfSolid;
  e->attachSize = 0;
  InitSolid(&e->payload.solid);
  const Pnt3d base = {tip.x + direction.x * length, tip.y + direction.y * length, tip.z};
  const double side = length * kDxfArrowHalfWidth;
  // The direction turned a quarter turn: (1, 0) gives (0, side), so the base corners lie at tip.y
  // + side and tip.y - side.
  const Pnt3d across = {-direction.y * side, direction.x * side, 0.0};
  // The fourth corner repeats the third, so the extents and pointCount take only three.
  Pnt3d corners[4] = {tip,
                      {base.x + across.x, base.y + across.y, tip.z},
                      {base.x - across.x, base.y - across.y, tip.z},
                      {base.x - across.x, base.y - across.y, tip.z}};
  PlacePoints(corners, 4, placement);
  for (Pnt3d& corner : corners) corner.z = 0.0;  // a SOLID keeps no z
  ExtendExtents(state, corners, 3);
  DxfSolidPayload& solid = e->payload.solid;
  solid.colour = colour;
  solid.pointCount = 3;
  for (int i = 0; i < 4; ++i) {
    StorePnt3d(PayloadAt(e, offsetof(DxfSolidPayload, corners) + sizeof(Pnt3d) * i), corners[i]);
  }
  GlobalUnlock(state->entityTable);
  return 1;
}
