// LINE: its two end points.
#include <cstddef>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"

// Turns a line entity into a two-point record, keeping each end's z and storing the line type both
// as the pen's style and as a parameter word.
int CnvDxfLine(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  SetDrawPen(d, e->payload.line.lineType, e->payload.line.colour);  // brush unchanged
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaLine);
  if (record == nullptr) return 0;

  record->pointCount = 2;
  record->points[0] = LoadPnt3d(PayloadAt(e, offsetof(DxfLinePayload, start)));
  record->points[1] = LoadPnt3d(PayloadAt(e, offsetof(DxfLinePayload, end)));
  SetParamWord(record, kParamLineMark, kLineMark);
  SetParamWord(record, kParamLineType, e->payload.line.lineType);
  record->thickness = e->payload.line.thickness;
  // Must follow the pointCount assignment, from which it takes the draw count, here 2.
  SetDrawKind(record, kEmrLineTo);
  return EndMetaBlock(h, record);
}
