// Colours given as raw values (a MULTILEADER's parts, proxy graphics): the top byte says
// what the value is, 0xC0 BYLAYER, 0xC1 BYBLOCK, 0xC2 an RGB value 0xRRGGBB, 0xC3 a palette
// number in the low byte.
#pragma once

#include <cstdint>

#include "reader/groups/EntityGroups.h"

constexpr int32_t kDxfByBlockRawColour = static_cast<int32_t>(0xC1000000u);

// The RGB value of a raw colour: BYLAYER the entity's layer's colour, BYBLOCK (and what is
// none of the others) the entity's own.
uint32_t DxfRawColour(int32_t raw, const DxfEntityAttributes& entity);

// The RGB value of a palette number given apart from the entity's groups: 256 (BYLAYER)
// the entity's layer's colour, 0 (BYBLOCK) the entity's own.
uint32_t DxfPartColour(int32_t number, const DxfEntityAttributes& entity);
