// Raw colour values and the palette numbers of an entity's parts.
#include "reader/entities/RawColour.h"

// Resolves colour numbers and raw values against an entity's own and layer colours. DxfRawColour
// chooses by the top byte: 0xC3000005 goes to DxfPartColour as number 5, and 0xC2112233 becomes
// 0x332211.
uint32_t DxfPartColour(int32_t number, const DxfEntityAttributes& entity) {
  if (number == 256) return entity.layerColour;
  if (number == 0) return entity.colour;
  return GetDxfColor(number);
}

uint32_t DxfRawColour(int32_t raw, const DxfEntityAttributes& entity) {
  const uint32_t v = static_cast<uint32_t>(raw);
  switch (v >> 24) {
    case 0xC0: return entity.layerColour;
    case 0xC2: return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
    case 0xC3: return DxfPartColour(static_cast<int32_t>(v & 0xFF), entity);
    default: return entity.colour;
  }
}
