// RAY and XLINE: lines without ends, from their point (10, 20, 30) along their direction
// (11, 21, 31), one way or both. Each is a LINE record from the point to the point plus
// the direction, placed, that widens no extents; once every other record is read it is
// cut at the drawing's extents (CutInfiniteLines).
#include "reader/groups/EntityGroups.h"

namespace {

int ReadInfiniteLine(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                     DxfInfiniteLine infinite) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfLine;
  e->attachSize = 0;
  InitLine(&e->payload.line);

  DxfEntityAttributes attributes(placement);
  Pnt3d points[2] = {};  // the point, the direction
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    ApplyPointGroup(group, points, 2, kPointsXYZ);
  });
  // The direction as a second point, so that both are placed alike.
  points[1] =
      Pnt3d{points[0].x + points[1].x, points[0].y + points[1].y, points[0].z + points[1].z};
  if (result) PlacePoints(points, 2, placement);
  DxfLinePayload& line = e->payload.line;
  line.colour = attributes.colour;
  line.lineType = attributes.lineType;
  line.infinite = infinite;
  StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, start)), points[0]);
  StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, end)), points[1]);
  ++state->infiniteLines;

  GlobalUnlock(state->entityTable);
  return result;
}

}  // namespace

int ReadRay(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadInfiniteLine(state, buffer, placement, kDxfRay);
}

int ReadXline(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  return ReadInfiniteLine(state, buffer, placement, kDxfXline);
}
