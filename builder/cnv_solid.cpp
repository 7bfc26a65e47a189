// SOLID: a polygon filled with its own colour.
#include <cstddef>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

int CnvDxfSolid(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  int32_t count = e->payload.solid.pointCount;
  if (count < 0 || count > kDxfMaxCorners) return DxfFail(kDxfBadFile);

  uint32_t colour = e->payload.solid.colour;
  d->pen.style = kPenSolid;
  d->pen.colour = colour;
  d->brush.colour = colour;
  d->brush.style = kBrushSolid;
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaSolid);
  if (record == nullptr) return 0;

  record->pointCount = count;
  CopyCorners(record, e, offsetof(DxfSolidPayload, corners), count);
  // A SOLID lists its last two corners crosswise; the polygon follows the outline.
  if (count == kDxfMaxCorners) {
    Pnt3d third = record->points[2];
    record->points[2] = record->points[3];
    record->points[3] = third;
  }
  record->thickness = e->payload.solid.thickness;
  SetDrawKind(record, kEmrPolygon);
  return EndMetaBlock(h, record);
}
