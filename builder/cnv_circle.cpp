// CIRCLE: the box of the circle, upper left then lower right.
#include <cstddef>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"

int CnvDxfCircle(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  SetDrawPen(d, e->payload.circle.lineType, e->payload.circle.colour);
  d->brush.style = kBrushHollow;
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaCircle);
  if (record == nullptr) return 0;

  Pnt3d c = LoadPnt3d(PayloadAt(e, offsetof(DxfCirclePayload, center)));
  double r = e->payload.circle.radius;
  record->pointCount = 2;
  // The other diagonal from an ARC's box; only the first corner keeps the centre's z.
  record->points[0] = Pnt3d{c.x - r, c.y + r, c.z};
  record->points[1] = Pnt3d{c.x + r, c.y - r, 0.0};
  SetParamWord(record, kParamLineType, e->payload.circle.lineType);
  record->thickness = e->payload.circle.thickness;
  SetDrawKind(record, kEmrEllipse);
  return EndMetaBlock(h, record);
}
