// Arrow heads of leaders: the closed filled arrow, a SOLID triangle whose tip stands at the
// leader's first point and whose base, as wide as a third of its length, lies back along
// the leader.
#pragma once

#include "plugin/DxfRecords.h"

constexpr double kDxfArrowHalfWidth = 1.0 / 6.0;  // of the arrow's length, each side

// Stores the arrow of `length` (drawing units, before the placement) at `tip`, pointing
// against `direction` (a unit vector from the tip into the leader), in `colour`, placed
// and in the extents. 1, or 0 after an error code was set.
[[nodiscard]] int StoreArrowHead(DxfReadState* state, const Pnt3d& tip, const Pnt3d& direction,
                                 double length, uint32_t colour, const DxfInsert* placement);
