// The reading pattern that the entity readers share: the groups of one entity up to the
// next group of code 0, the colour and line-type rules of groups 62, 6 and 8, and the
// point groups 1k, 2k, 3k.
#pragma once

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

// Colour and line type of one entity as its groups give them. An explicit group 62 or 6
// wins over the layer (group 8) in either order. BYLAYER (colour 256, line type "BYLAYER")
// is the layer's, as if the group were absent; BYBLOCK (colour 0, line type "BYBLOCK") is
// the INSERT's that places the entity, and at top level colour 7 and the continuous line.
// A true colour (group 420) wins over every colour number; a layer's true colour is its
// colour. Inside a block, layer 0 (and an entity that names no layer) is the layer of the
// INSERT (placement).
struct DxfEntityAttributes {
  explicit DxfEntityAttributes(const DxfInsert* placement) : block(placement) {
    if (placement != nullptr && placement->layerGiven) TakeBlockLayer();
  }
  void TakeBlockLayer();  // the INSERT's layer, as if a group 8 had named it
  uint32_t colour = 0;
  int32_t lineType = 0;
  int colourGiven = 0;  // 2 for a true colour
  int lineTypeGiven = 0;
  uint32_t layerColour = 0;  // of the entity's layer; 0 before a group 8 at top level
  int32_t layerLineType = 0;
  // The entity's layer, as an INSERT hands it on to its block: 0 until a group 8 at top
  // level.
  int layerGiven = 0;
  const DxfLayer* layer = nullptr;  // null: a layer that the table lacks
  const DxfInsert* block;           // the INSERT's resolved colour, line type and layer
};

// Whether an entity takes a line type (group 6, or its layer's).
enum DxfLineTypeUse : int { kNoLineType = 0, kWithLineType = 1 };

// Whether an entity's points take z (groups 3k).
enum DxfPointAxes : int { kPointsXY = 0, kPointsXYZ = 1 };

// Applies the current group when it is 62, 420, 6 (only kWithLineType), 8, 60 or 67;
// returns 1 then. Groups 8, 60 and 67 also note whether the entity is drawn (state->place,
// EntityPlace.h), so every reader hands its entity's own groups here. Every group of an
// entity comes here first: the test of its code is inline, the rules are not.
int ApplyAttributeRules(DxfReadState* state, DxfEntityAttributes* attributes,
                        DxfLineTypeUse lineType);
inline int ApplyAttributeGroup(DxfReadState* state, DxfEntityAttributes* attributes,
                               DxfLineTypeUse lineType) {
  switch (state->group.code) {
    case 6:
    case 8:
    case 60:
    case 62:
    case 67:
    case 420: return ApplyAttributeRules(state, attributes, lineType);
    default: return 0;
  }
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
