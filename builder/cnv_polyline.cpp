// POLYLINE: its vertices, in the record or, beyond 24, in parameter memory; hollow, or
// filled for an area of solid fill or a mask.
#include <cstring>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

int CnvDxfPolyline(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d) {
  if (!CheckCnvArgs(e, h, i, d)) return 0;
  if (e->attachData == nullptr) return DxfFail(kDxfCannotGoOn);
  const auto* block = static_cast<const unsigned char*>(e->attachData);
  const auto* head = reinterpret_cast<const DxfPolylineHead*>(block);
  // The vertex records follow the head directly; the block must hold all of them, and
  // a block without a size could not pass into the image.
  int32_t n = head->vertexCount;
  uint32_t size = static_cast<uint32_t>(e->attachSize);
  if (e->attachSize <= 0 || n < 0 || static_cast<uint32_t>(n) >= size / kDxfPolyRecordSize) {
    return DxfFail(kDxfCannotGoOn);
  }

  SetDrawPen(d, head->lineType, static_cast<uint32_t>(head->colour));
  const int32_t fill = e->payload.polyline.filled;
  if (fill == kDxfPolylineFilled || fill == kDxfPolylineMask) {
    // A filled area (a HATCH of solid fill): a polygon filled in its colour, without an
    // outline, so that the joins between its paths do not show. A mask is filled as the
    // page is.
    const uint32_t colour = fill == kDxfPolylineMask ? kPageWhite : e->payload.polyline.fillColour;
    d->pen.style = kPenNull;
    d->pen.colour = colour;
    d->brush.style = kBrushSolid;
    d->brush.colour = colour;
  } else {
    d->brush.style = kBrushHollow;
  }
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaPolyline);
  if (record == nullptr) return 0;
  if (fill == kDxfPolylineMask) SetParamWord(record, kParamPageMask, kPageMask);

  record->pointCount = n;
  SetParamWord(record, kParamPatternOutline, e->payload.polyline.patternOutline);
  Pnt3d* dest = record->points;
  if (n > kMetaInlinePoints) {
    dest = static_cast<Pnt3d*>(AllocParaMem(record, kParaPoints, n));
    if (dest == nullptr) return 0;
  }
  const unsigned char* vertex = block + kDxfPolyRecordSize;
  for (int32_t k = 0; k < n; ++k, vertex += kDxfPolyRecordSize) {
    std::memcpy(&dest[k], vertex + offsetof(DxfVertex, position), sizeof(Pnt3d));
  }
  TakeAttachedBlock(record, e);
  // Only a polyline that is closed and nothing else makes a polygon.
  SetDrawKind(record, head->flags == kPolylineClosed ? kEmrPolygon : kEmrPolyline);
  if (n > kMetaInlinePoints && AllocParaMem(record, kParaDrawPoints, n) == nullptr) return 0;
  return EndMetaBlock(h, record);
}
