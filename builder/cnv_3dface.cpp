// 3DFACE: an outline of its three or four corners.
#include <cstddef>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

// Turns a face entity into a hollow polyline record, preparing the pen and brush first because
// SetMetaBlockBase is handed them when it makes the record.
int CnvDxf3dFace(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  int32_t count = e->payload.face.pointCount;
  // CopyCorners writes into the record without checking its count, so a count outside 0 to
  // kDxfMaxCorners must fail here.
  if (count < 0 || count > kDxfMaxCorners) return DxfFail(kDxfBadFile);

  SetDrawPen(d, e->payload.face.lineType, e->payload.face.colour);
  d->brush.style = kBrushHollow;
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMeta3DFace);
  if (record == nullptr) return 0;

  record->pointCount = count;
  CopyCorners(record, e, offsetof(Dxf3DFacePayload, corners), count);
  SetParamWord(record, kParamLineType, e->payload.face.lineType);
  SetParamWord(record, kParamEdgeFlags, e->payload.face.edgeFlags);
  SetDrawKind(record, kEmrPolyline);
  return EndMetaBlock(h, record);
}
