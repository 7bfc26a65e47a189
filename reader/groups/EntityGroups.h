// The reading pattern that the entity readers share: the groups of one entity up to the
// next group of code 0, the colour and line-type rules of groups 62, 6 and 8, and the
// point groups 1k, 2k, 3k.
#pragma once

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

// Colour and line type of one entity as its groups give them. An explicit group 62 or 6
// wins over the layer (group 8) in either order. BYLAYER (colour 256, line type "BYLAYER")
// is the layer's, as if the group were absent; BYBLOCK (colour 0, line type "BYBLOCK") is
// the INSERT's that places the entity, and at top level as if absent too.
struct DxfEntityAttributes {
  explicit DxfEntityAttributes(const DxfInsert* placement) : block(placement) {}
  uint32_t colour = 0;
  int32_t lineType = 0;
  int colourGiven = 0;
  int lineTypeGiven = 0;
  uint32_t layerColour = 0;  // of the layer named by group 8; 0 before it
  int32_t layerLineType = 0;
  const DxfInsert* block;  // the INSERT's resolved colour and line type, for BYBLOCK
};

// Whether an entity takes a line type (group 6, or its layer's).
enum DxfLineTypeUse : int { kNoLineType = 0, kWithLineType = 1 };

// Whether an entity's points take z (groups 3k).
enum DxfPointAxes : int { kPointsXY = 0, kPointsXYZ = 1 };

// Applies the current group when it is 62, 6 (only kWithLineType) or 8; returns 1 then.
// Every group of an entity comes here first: the test of its code is inline, the rules
// are not.
int ApplyAttributeRules(const DxfReadState* state, DxfEntityAttributes* attributes,
                        DxfLineTypeUse lineType);
inline int ApplyAttributeGroup(const DxfReadState* state, DxfEntityAttributes* attributes,
                               DxfLineTypeUse lineType) {
  const int32_t code = state->group.code;
  if (code != 8 && code != 62 && code != 6) return 0;
  return ApplyAttributeRules(state, attributes, lineType);
}

// Applies group 10 + k, 20 + k or 30 + k (z only kPointsXYZ), k < count, to points[k];
// returns 1 then.
inline int ApplyPointGroup(const DxfGroup& group, Pnt3d* points, int count, DxfPointAxes axes) {
  const int32_t code = group.code;
  if (code < 10 || code >= (axes == kPointsXYZ ? 40 : 30)) return 0;
  const int32_t axis = code / 10;  // 1 x, 2 y, 3 z
  const int32_t k = code - 10 * axis;
  if (k >= count) return 0;
  const double value = DxfGroupReal(group);
  Pnt3d& p = points[k];
  if (axis == 1) {
    p.x = value;
  } else if (axis == 2) {
    p.y = value;
  } else {
    p.z = value;
  }
  return 1;
}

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
