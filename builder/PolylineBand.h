// The band that a wide polyline draws (DxfPolylineDrawsBand): the outline of its segments,
// each as wide at its start and end as its first vertex says (an arc's chords taper along
// it: the reader drew the bulges), neighbouring segments meeting in a mitre, bevelled
// where the mitre would reach more than 4 half widths from the corner, open ends cut
// square; a closed polyline's band is a ring, its two sides joined at their first points.
// Filled by the even-odd rule it covers what the widths cover.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"

struct DxfPolylineBand {
  Pnt3d* points;  // a locked block that the caller frees (DxfFreeLocked)
  int32_t count;
};

// The band of the `count` vertex records at `vertices`, which DxfPolylineDrawsBand draws
// (none, points null, when its points would not be finite); 0 with error 3 when its memory
// cannot be had.
[[nodiscard]] int MakePolylineBand(const DxfPolylineHead& head, const unsigned char* vertices,
                                   uint32_t count, DxfPolylineBand* band);
