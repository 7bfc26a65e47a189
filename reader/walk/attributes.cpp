// Colours, line types and layers: the values an entity record carries for its groups
// 62, 6 and 8. Pure functions over fixed tables and the layer table; none of them fails.
#include <cstring>

#include "reader/DxfReader.h"

namespace {

// RGB values are 0x00BBGGRR: red in the low byte.

// Colour numbers 1 to 15: the basic colours, then the dark ones.
constexpr uint32_t kBasicColours[15] = {
    0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF,            // 1..7
    0x000000, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0x808080,  // 8..15
};

// The colour circle from red over yellow, green, cyan, blue and magenta back towards
// red, in quarter steps; colour numbers 16 to 249 are shades of these (number div 10).
constexpr uint32_t kHues[24] = {
    0x0000FF, 0x0040FF, 0x0080FF, 0x00C0FF, 0x00FFFF, 0x00FFC0, 0x00FF80, 0x00FF40,
    0x00FF00, 0x40FF00, 0x80FF00, 0xC0FF00, 0xFFFF00, 0xFFC000, 0xFF8000, 0xFF4000,
    0xFF0000, 0xFF0040, 0xFF0080, 0xFF00C0, 0xFF00FF, 0xC000FF, 0x8000FF, 0x4000FF,
};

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

uint32_t GetDxfShadeColor(int32_t colourNumber) {
  if (colourNumber < 16 || colourNumber > 249) return 0;
  uint32_t hue = kHues[colourNumber / 10 - 1];
  int32_t shade = colourNumber % 10;
  uint32_t f = static_cast<uint32_t>(8 - (shade > 8 ? 8 : shade));
  uint32_t red = (hue & 0xFF) * f / 8;
  uint32_t green = ((hue >> 8) & 0xFF) * f / 8;
  uint32_t blue = ((hue >> 16) & 0xFF) * f / 8;
  return red | green << 8 | blue << 16;
}

uint32_t GetDxfColor(int32_t colourNumber) {
  if (colourNumber < 1 || colourNumber > 255) return 0;  // BYBLOCK, off, BYLAYER and beyond
  if (colourNumber <= 15) return kBasicColours[colourNumber - 1];
  if (colourNumber <= 249) return GetDxfShadeColor(colourNumber);
  return static_cast<uint32_t>(colourNumber - 250) * 0x333333u;  // greys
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
