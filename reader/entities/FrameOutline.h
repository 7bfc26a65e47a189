// The outline of a frame given by its boundary's vertices, as IMAGE, WIPEOUT and the
// underlays give it: two corners of a rectangle, or a polygon.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"

// Makes the first `n` vertices (a block with room for four when n is 2) a closed outline:
// two corners become the rectangle's four; a polygon's last vertex on its first is left
// out, as the outline closes by itself. Returns the number of vertices of the outline.
uint32_t MakeFrameOutline(DxfVertex* v, uint32_t n);
