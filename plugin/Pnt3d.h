// The shared point type and the 32-bit rule every record relies on.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4,
              "GvzDxf is 32-bit by design: the records hold addresses in 32-bit fields at "
              "fixed offsets shared with the host. Build with -m32 or for i686.");

#pragma pack(push, 4)
// A point in drawing units. Packed to 4 so that it has the same alignment on both builds
// (i386 Linux aligns doubles in records to 4, i686 Windows to 8).
struct Pnt3d {
  double x;
  double y;
  double z;
};
#pragma pack(pop)
static_assert(sizeof(Pnt3d) == 24, "Pnt3d is three doubles");
static_assert(alignof(Pnt3d) == 4, "Pnt3d aligns to 4 on every build");

// Two opposite corners, as GetRectFromPnt3d returns them (48 bytes).
struct DxfRect {
  Pnt3d min;
  Pnt3d max;
};
static_assert(sizeof(DxfRect) == 48, "the kit returns a 48-byte rectangle");
