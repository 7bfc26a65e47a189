// The image header: device rectangles, tag, extents, coordinate maps, view mapping.
#include <cmath>
#include <cstring>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

namespace {

// viewportOrg - scale * corner. A corner that is not finite, or so far out that the
// product overflows, cannot be mapped: the offset is then the viewport origin, so that
// the map stays finite (such a drawing is not shown faithfully, but nothing overflows).
double MapOffset(int32_t viewportOrg, double scale, double corner) {
  double offset = viewportOrg - scale * corner;
  return std::isfinite(offset) ? offset : static_cast<double>(viewportOrg);
}

}  // namespace

int SetVectImageHeader(VectImageHeader* header, ViewMapping viewMapping,
                       const DxfReadState* state) {
  if (header == nullptr || state == nullptr) return DxfFail(kDxfCannotGoOn);
  // W and H, in doubles so that no int32 arithmetic can overflow whatever the mapping.
  double w = viewMapping.viewportExtX;
  double h = std::fabs(static_cast<double>(viewMapping.viewportExtY));

  header->boundsRect = RectL{0, 0, GvzTruncToInt32(w - 1.0), GvzTruncToInt32(h - 1.0)};
  header->frameRect = RectL{0, 0, DxfRoundToInt((w - 1.0) * kDxfFrameUnitsPerPixel),
                            DxfRoundToInt((h - 1.0) * kDxfFrameUnitsPerPixel)};
  std::memset(header->tag, 0, sizeof header->tag);
  std::memcpy(header->tag, kVectImageTag, sizeof kVectImageTag);
  header->extMin = state->extMin;
  header->extMax = state->extMax;

  double dx = 0.0;
  double dy = 0.0;
  DxfExtentMagnitudes(state, &dx, &dy);
  CrdMap& map = header->crdMap;
  map.scaleX = viewMapping.viewportExtX / dx;
  map.scaleY = viewMapping.viewportExtY / dy;
  map.offsetX = MapOffset(viewMapping.viewportOrgX, map.scaleX, state->extMin.x);
  map.offsetY = MapOffset(viewMapping.viewportOrgY, map.scaleY, state->extMin.y);
  map.width = w;
  map.height = h;
  map.reserved30[0] = map.reserved30[1] = 0;
  std::memcpy(&header->crdMapCopy, &header->crdMap, sizeof header->crdMap);
  header->viewMap = viewMapping;
  return 1;
}
