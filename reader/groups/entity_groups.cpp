// Groups that every entity reader applies the same way.
#include <cstring>

#include "reader/groups/EntityGroups.h"

namespace {
constexpr int32_t kColourCode = 62;
constexpr int32_t kLineTypeCode = 6;
constexpr int32_t kLayerCode = 8;
constexpr int32_t kByBlockColour = 0;
constexpr int32_t kByLayerColour = 256;
}  // namespace

int ApplyAttributeRules(const DxfReadState* state, DxfEntityAttributes* attributes,
                        DxfLineTypeUse lineType) {
  const DxfGroup& group = state->group;
  const DxfInsert* block = attributes->block;
  const int byBlock = block != nullptr && block->byBlockGiven;
  switch (group.code) {
    case kColourCode: {
      int32_t number = DxfToInt(group.value);
      if (number == kByLayerColour || (number == kByBlockColour && !byBlock)) {
        attributes->colour = attributes->layerColour;
        attributes->colourGiven = 0;
      } else {
        attributes->colour = number == kByBlockColour ? block->byBlockColour : GetDxfColor(number);
        attributes->colourGiven = 1;
      }
      return 1;
    }
    case kLineTypeCode: {
      if (lineType == kNoLineType) return 0;
      const int isByBlock = std::strcmp(group.value, "BYBLOCK") == 0;
      if (std::strcmp(group.value, "BYLAYER") == 0 || (isByBlock && !byBlock)) {
        attributes->lineType = attributes->layerLineType;
        attributes->lineTypeGiven = 0;
      } else {
        attributes->lineType = isByBlock ? block->byBlockLineType : GetDxfLineTypeNo(group.value);
        attributes->lineTypeGiven = 1;
      }
      return 1;
    }
    case kLayerCode: {
      // One search of the layer table for both attributes; no layer gives 0 and 0.
      const DxfLayer* layer = FindLayer(state);
      attributes->layerColour = layer != nullptr ? GetDxfColor(layer->colourNumber) : 0;
      attributes->layerLineType = layer != nullptr ? layer->lineType : 0;
      if (!attributes->colourGiven) attributes->colour = attributes->layerColour;
      if (lineType == kWithLineType && !attributes->lineTypeGiven) {
        attributes->lineType = attributes->layerLineType;
      }
      return 1;
    }
    default: return 0;
  }
}
