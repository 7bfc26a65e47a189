// What the view mapping, the header and the eight conversions share: safe number
// conversions, the extents' magnitudes, and the steps every conversion takes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/PortableMaths.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

// Rounds half away from zero (adds 0.5 to a value of 0 or more, subtracts 0.5 from a
// negative one, then truncates), saturating like GvzTruncToInt32, which every other
// double-to-int conversion in the builder uses.
inline int32_t DxfRoundToInt(double v) { return GvzTruncToInt32(v >= 0.0 ? v + 0.5 : v - 0.5); }

// Hundredths of a millimetre per pixel at 72 pixels per inch (2540 / 72).
constexpr double kDxfFrameUnitsPerPixel = 35.27777777777778;

// The width and height of the extents as the view mapping divides by them.
//
// Each is the difference of the two corners, negated when it is 0 or less, so a
// reversed pair (a drawing that gave no extents at all keeps the reader's starting
// corners, minimum 2147483647 and maximum -2147483648) still has a size. A magnitude
// that cannot be divided by (zero: a single POINT, only vertical or only horizontal
// lines; not finite: infinite or NaN corners; or so small that pixels per unit would
// overflow) takes the other one's value, and when neither is usable both are 1 drawing
// unit. Every scale and ratio computed from the result is then finite; the header keeps
// the offsets finite as well (image_header.cpp). Defined in view_mapping.cpp.
void DxfExtentMagnitudes(const DxfReadState* state, double* dx, double* dy);

// --- steps shared by the conversions (cnv_common.cpp)

// The record index must lie in 0 .. blockCount - 1 and every argument must be present;
// otherwise error 2.
[[nodiscard]] int CheckCnvArgs(const DxfEntity* entity, const VectImageHeader* header,
                               int32_t index, const DrawInfo* drawInfo);

// Sets drawKind and drawCount (= pointCount).
void SetDrawKind(MetaBlock* record, int32_t drawKind);

// Lets the kit derive its drawing data from the finished record; returns 1.
int EndMetaBlock(VectImageHeader* header, const MetaBlock* record);

// The pen of an outlined shape: the line type's pen style and the entity's colour.
void SetDrawPen(DrawInfo* drawInfo, int32_t lineType, uint32_t colour);

// Passes an entity's attached block on to its record (the image owns it from a
// successful build on).
void TakeAttachedBlock(MetaBlock* record, const DxfEntity* entity);

// Copies the first `count` (0 to 4) corners of a 3DFACE or SOLID payload, whose corners
// start at payload offset `cornersOffset`, into the record's points, in their order.
inline void CopyCorners(MetaBlock* record, const DxfEntity* entity, size_t cornersOffset,
                        int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    record->points[k] =
        LoadPnt3d(PayloadAt(entity, cornersOffset + sizeof(Pnt3d) * static_cast<size_t>(k)));
  }
}
