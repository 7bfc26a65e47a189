// Groups that every entity reader applies the same way.
#include <cstdint>
#include <cstring>

#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {
constexpr int32_t kColourCode = 62;
constexpr int32_t kTrueColourCode = 420;
constexpr int32_t kLineTypeCode = 6;
constexpr int32_t kLayerCode = 8;
constexpr int32_t kSpaceCode = 67;
constexpr int32_t kVisibilityCode = 60;
constexpr int32_t kByBlockColour = 0;
constexpr int32_t kByLayerColour = 256;
constexpr int32_t kTopLevelByBlockColour = 7;  // what CAD draws BYBLOCK in outside a block
constexpr int kTrueColourGiven = 2;
// The colour of a layer: its true colour, else its colour number whatever its sign (a
// negative one says the layer is off, which hides its entities).
uint32_t LayerColour(const DxfLayer* layer) {
  if (layer == nullptr) return 0;
  if (layer->trueColourGiven) return layer->trueColour;
  const int32_t n = layer->colourNumber;
  return GetDxfColor(n >= 0 ? n : (n == INT32_MIN ? 0 : -n));
}

void TakeLayer(DxfEntityAttributes* attributes, const DxfLayer* layer) {
  attributes->layerGiven = 1;
  attributes->layer = layer;
  attributes->layerColour = LayerColour(layer);
  attributes->layerLineType = layer != nullptr ? layer->lineType : 0;
}

}  // namespace

void DxfEntityAttributes::TakeBlockLayer() {
  TakeLayer(this, block->layer);
  colour = layerColour;
  lineType = layerLineType;
}

int ApplyAttributeRules(DxfReadState* state, DxfEntityAttributes* attributes,
                        DxfLineTypeUse lineType) {
  const DxfGroup& group = state->group;
  const DxfInsert* block = attributes->block;
  const int byBlock = block != nullptr && block->byBlockGiven;
  switch (group.code) {
    case kColourCode: {
      if (attributes->colourGiven == kTrueColourGiven) return 1;
      int32_t number = DxfToInt(group.value);
      if (number == kByLayerColour) {
        attributes->colour = attributes->layerColour;
        attributes->colourGiven = 0;
      } else if (number == kByBlockColour) {
        attributes->colour = byBlock ? block->byBlockColour : GetDxfColor(kTopLevelByBlockColour);
        attributes->colourGiven = 1;
      } else {
        attributes->colour = GetDxfColor(number);
        attributes->colourGiven = 1;
      }
      return 1;
    }
    case kTrueColourCode:
      attributes->colour = DxfTrueColour(DxfToInt(group.value));
      attributes->colourGiven = kTrueColourGiven;
      return 1;
    case kLineTypeCode: {
      if (lineType == kNoLineType) return 0;
      if (std::strcmp(group.value, "BYLAYER") == 0) {
        attributes->lineType = attributes->layerLineType;
        attributes->lineTypeGiven = 0;
      } else if (std::strcmp(group.value, "BYBLOCK") == 0) {
        attributes->lineType = byBlock ? block->byBlockLineType : 0;  // continuous at top level
        attributes->lineTypeGiven = 1;
      } else {
        attributes->lineType = GetDxfLineTypeNo(group.value);
        attributes->lineTypeGiven = 1;
      }
      return 1;
    }
    case kLayerCode: {
      // One search of the layer table for both attributes; no layer gives 0 and 0. Inside
      // a block, layer 0 is the INSERT's layer.
      const int standIn = block != nullptr && block->layerGiven && IsLayerZeroName(group.value);
      TakeLayer(attributes, standIn ? block->layer : FindLayer(state));
      state->place.hiddenLayer = DxfLayerHidden(attributes->layer);
      if (!attributes->colourGiven) attributes->colour = attributes->layerColour;
      if (lineType == kWithLineType && !attributes->lineTypeGiven) {
        attributes->lineType = attributes->layerLineType;
      }
      return 1;
    }
    case kSpaceCode: state->place.paperSpace = DxfToInt(group.value) == 1; return 1;
    case kVisibilityCode: state->place.invisible = DxfToInt(group.value) == 1; return 1;
    default: return 0;
  }
}
