// LINE: two points, a thickness, colour and line type.
#include "reader/groups/EntityGroups.h"

// Returns 0 when there is no new entity or the groups fail to read; coordinates and thickness that
// the record omits stay 0.
int ReadLine(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntity* e = NewEntity(state);
  if (e == nullptr) return 0;
  e->kind = kDxfLine;
  e->attachSize = 0;
  InitLine(&e->payload.line);

  DxfEntityAttributes attributes(placement);
  Pnt3d points[2] = {};  // start, end
  double thickness = 0.0;
  int result = ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (ApplyAttributeGroup(state, &attributes, kWithLineType)) return;
    if (ApplyPointGroup(group, points, 2, kPointsXYZ)) return;
    if (group.code == 39) thickness = DxfGroupReal(group);
  });
  // Placing comes first, so the extents take in the points as placed, not as read; a failed read
  // leaves the extents alone.
  if (result) {
    PlacePoints(points, 2, placement);
    ExtendExtents(state, points, 2);
  }
  // Filled in even after a failed read, so only the result tells the caller.
  DxfLinePayload& line = e->payload.line;
  line.colour = attributes.colour;
  line.lineType = attributes.lineType;
  line.thickness = thickness;
  StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, start)), points[0]);
  StorePnt3d(PayloadAt(e, offsetof(DxfLinePayload, end)), points[1]);

  GlobalUnlock(state->entityTable);
  return result;
}
