// The SPLINE reader's body, for the entities that carry a spline: SPLINE itself and HELIX.
#pragma once

#include "plugin/DxfRecords.h"

// Fills the POLYLINE record `e` with the spline that the entity's groups give, as the
// SPLINE reader does; the groups from a group 100 of value `ownEnd` on (when not null)
// belong to the entity's own subclass, not to the spline. 1, or 0 after an error code.
[[nodiscard]] int ReadSplineRecord(DxfReadState* state, FileBuff* buffer,
                                   const DxfInsert* placement, DxfEntity* e, const char* ownEnd);
