// The reading pattern that the entity readers share: the groups of one entity up to the
// next group of code 0, the colour and line-type rules of groups 62, 6 and 8, and the
// point groups 1k, 2k, 3k.
#pragma once

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

// Colour and line type of one entity as its groups give them. An explicit group 62 or 6
// wins over the layer (group 8) in either order.
struct DxfEntityAttributes {
  uint32_t colour = 0;
  int32_t lineType = 0;
  int colourGiven = 0;
  int lineTypeGiven = 0;
};

// Whether an entity takes a line type (group 6, or its layer's).
enum DxfLineTypeUse : int { kNoLineType = 0, kWithLineType = 1 };

// Whether an entity's points take z (groups 3k).
enum DxfPointAxes : int { kPointsXY = 0, kPointsXYZ = 1 };

// Applies the current group when it is 62, 6 (only kWithLineType) or 8; returns 1 then.
int ApplyAttributeGroup(const DxfReadState* state, DxfEntityAttributes* attributes,
                        DxfLineTypeUse lineType);

// Applies group 10 + k, 20 + k or 30 + k (z only kPointsXYZ), k < count, to points[k];
// returns 1 then.
int ApplyPointGroup(const DxfGroup& group, Pnt3d* points, int count, DxfPointAxes axes);

// Reads groups after the entity's name, handing each to `apply`, until a group of code 0
// is current. The first read is unconditional. 0 when a read failed (error 2 set).
template <typename Apply>
[[nodiscard]] int ReadEntityGroups(DxfReadState* state, FileBuff* buffer, Apply apply) {
  if (!ReadGroup(state, buffer)) return 0;
  while (state->group.code != 0) {
    apply(state->group);
    if (!ReadGroup(state, buffer)) return 0;
  }
  return 1;
}
