// Groups that every entity reader applies the same way.
#include "reader/EntityGroups.h"

namespace {
constexpr int32_t kColourCode = 62;
constexpr int32_t kLineTypeCode = 6;
constexpr int32_t kLayerCode = 8;
}  // namespace

// Returns 1 once the group is applied and 0 when it is left to the caller, with the attributes
// untouched.
int ApplyAttributeGroup(const DxfReadState* state, DxfEntityAttributes* attributes,
                        DxfLineTypeUse lineType) {
  const DxfGroup& group = state->group;
  switch (group.code) {
    case kColourCode:
      attributes->colour = GetDxfColor(DxfToInt(group.value));
      attributes->colourGiven = 1;
      return 1;
    case kLineTypeCode:
      if (lineType == kNoLineType) return 0;
      attributes->lineType = GetDxfLineTypeNo(group.value);
      attributes->lineTypeGiven = 1;
      return 1;
    case kLayerCode: {
      // One search of the layer table for both attributes; no layer gives 0 and 0.
      const DxfLayer* layer = FindLayer(state);
      // An explicit colour wins in either order: after a group 62 the flag blocks the layer's
      // colour here, and a later 62 overwrites it.
      if (!attributes->colourGiven) {
        attributes->colour = layer != nullptr ? GetDxfColor(layer->colourNumber) : 0;
      }
      if (lineType == kWithLineType && !attributes->lineTypeGiven) {
        attributes->lineType = layer != nullptr ? layer->lineType : 0;
      }
      return 1;
    }
    default: return 0;
  }
}

int ApplyPointGroup(const DxfGroup& group, Pnt3d* points, int count, DxfPointAxes axes) {
  int32_t axis = group.code / 10;  // 1 x, 2 y, 3 z
  // Code 21 gives axis 2 and k 1, so its value goes to points[1].y.
  int32_t k = group.code % 10;
  // Codes below 10 must be refused first: they would give axis 0 or less and end in the z branch,
  // a negative one possibly with a negative index.
  if (group.code < 10 || k >= count || axis > (axes == kPointsXYZ ? 3 : 2)) return 0;
  double value = DxfToReal(group.value);
  if (axis == 1) {
    points[k].x = value;
  } else if (axis == 2) {
    points[k].y = value;
  } else {
    points[k].z = value;
  }
  return 1;
}
