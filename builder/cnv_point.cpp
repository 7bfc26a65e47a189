// POINT: one pixel in its colour.
#include <cstddef>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"

// Turns a point entity into a one-point pixel record; the pen style and brush are whatever the
// previous entity left, as one DrawInfo serves the whole build.
int CnvDxfPoint(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  d->pen.colour = e->payload.point.colour;  // pen style and brush unchanged
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaPoint);
  if (record == nullptr) return 0;

  record->pointCount = 1;
  record->points[0] = LoadPnt3d(PayloadAt(e, offsetof(DxfPointPayload, position)));
  // The colour goes into the record's parameters as well as the pen.
  SetParamWord(record, kParamPointColour, static_cast<int32_t>(e->payload.point.colour));
  record->thickness = e->payload.point.thickness;
  record->angle = e->payload.point.angle;
  SetDrawKind(record, kEmrSetPixelV);
  return EndMetaBlock(h, record);
}
