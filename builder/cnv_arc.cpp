// ARC: the box of its circle, then its start and end points.
#include <cstddef>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "platform/PortableMaths.h"

namespace {

// The point at `degrees` on the circle; the angle is used as it is, not normalised (the
// sine and cosine of degrees are exact at the quarter turns).
Pnt3d PointAt(const Pnt3d& c, double r, double degrees) {
  double s;
  double k;
  GvzSinCosDegrees(degrees, &s, &k);
  return Pnt3d{k * r + c.x, s * r + c.y, 0.0};
}

}  // namespace

int CnvDxfArc(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  SetDrawPen(d, e->payload.arc.lineType, e->payload.arc.colour);
  d->brush.style = kBrushHollow;
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaArc);
  if (record == nullptr) return 0;

  Pnt3d c = LoadPnt3d(PayloadAt(e, offsetof(DxfArcPayload, center)));
  double r = e->payload.arc.radius;
  record->pointCount = 4;
  // Lower left and upper right corners of the box; only the first keeps the centre's z.
  record->points[0] = Pnt3d{c.x - r, c.y - r, c.z};
  record->points[1] = Pnt3d{c.x + r, c.y + r, 0.0};
  record->points[2] = PointAt(c, r, e->payload.arc.startAngle);
  record->points[3] = PointAt(c, r, e->payload.arc.endAngle);
  SetParamWord(record, kParamLineType, e->payload.arc.lineType);
  record->thickness = e->payload.arc.thickness;
  SetDrawKind(record, kEmrArc);
  return EndMetaBlock(h, record);
}
