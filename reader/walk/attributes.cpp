// Colours, line types and layers: the values an entity record carries for its groups
// 62, 6 and 8. Pure functions over fixed tables (the palette in palette_table.cpp) and the
// layer table; none of them fails.
#include <cstring>

#include "reader/DxfReader.h"

namespace {

// Line-type names by number, from 1; every other name is 0, the continuous line.
constexpr const char* kLineTypeNames[kDxfLineTypeCount - 1] = {
    // clang-format off
    "BORDER",   "BORDER2", "BORDERX2",  "CENTER",  "CENTER2", "CENTERX2",
    "DASHDOT",  "DASHDOT2", "DASHDOTX2", "DASHED", "DASHED2", "DASHEDX2",
    "DIVIDE",   "DIVIDE2", "DIVIDEX2",  "DOT",     "DOT2",    "DOTX2",
    "HIDDEN",   "HIDDEN2", "HIDDENX2",  "PHANTOM", "PHANTOM2", "PHANTOMX2",
    // clang-format on
};

}  // namespace

uint32_t GetDxfColor(int32_t colourNumber) {
  if (colourNumber < 1 || colourNumber > 255) return 0;  // BYBLOCK, off, BYLAYER and beyond
  return kDxfPalette[colourNumber];
}

int32_t GetDxfLineTypeNo(const char* name) {
  for (int32_t i = 0; i < kDxfLineTypeCount - 1; ++i) {
    if (std::strcmp(name, kLineTypeNames[i]) == 0) return i + 1;
  }
  return 0;
}

const DxfLayer* FindDxfLayer(const DxfReadState* state, const char* name) {
  if (state->layers == nullptr) return nullptr;
  // Every entity's group 8 comes here: the first letter rules out most layers without a
  // call.
  for (int32_t i = 0; i < state->layerCount; ++i) {
    const DxfLayer& layer = state->layers[i];
    if (layer.name[0] == name[0] && std::strncmp(layer.name, name, kDxfLayerNameSize) == 0) {
      return &layer;
    }
  }
  return nullptr;
}

const DxfLayer* FindLayer(const DxfReadState* state) {
  return FindDxfLayer(state, state->group.value);
}
