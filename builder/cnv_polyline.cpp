// POLYLINE: its vertices, in the record or, beyond 24, in parameter memory; hollow, or
// filled for an area of solid fill or a mask; a wide polyline the outline of its band,
// filled.
#include <cstring>

#include "builder/CnvCommon.h"
#include "builder/DxfBuilder.h"
#include "builder/PolylineBand.h"
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"

namespace {

// The record of the polyline: its vertices, or the outline of its band.
int DrawPolyline(const DxfEntity* e, VectImageHeader* h, int32_t i, DrawInfo* d,
                 const DxfPolylineHead& head, const unsigned char* vertices,
                 const DxfPolylineBand& band) {
  SetDrawPen(d, head.lineType, static_cast<uint32_t>(head.colour));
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
  } else if (band.points != nullptr) {
    // A wide polyline's band, filled and outlined in its colour: a band thinner than a
    // pixel still shows.
    d->pen.style = kPenSolid;
    d->brush.style = kBrushSolid;
    d->brush.colour = static_cast<uint32_t>(head.colour);
  } else {
    d->brush.style = kBrushHollow;
  }
  MetaBlock* record = SetMetaBlockBase(h, i, d, kMetaPolyline);
  if (record == nullptr) return 0;
  if (fill == kDxfPolylineMask) SetParamWord(record, kParamPageMask, kPageMask);

  const int32_t n = band.points != nullptr ? band.count : head.vertexCount;
  record->pointCount = n;
  SetParamWord(record, kParamPatternOutline, e->payload.polyline.patternOutline);
  Pnt3d* dest = record->points;
  if (n > kMetaInlinePoints) {
    dest = static_cast<Pnt3d*>(AllocParaMem(record, kParaPoints, n));
    if (dest == nullptr) return 0;
  }
  if (band.points != nullptr) {
    std::memcpy(static_cast<void*>(dest), band.points, sizeof(Pnt3d) * static_cast<size_t>(n));
  } else {
    const unsigned char* vertex = vertices;
    for (int32_t k = 0; k < n; ++k, vertex += kDxfPolyRecordSize) {
      std::memcpy(&dest[k], vertex + offsetof(DxfVertex, position), sizeof(Pnt3d));
    }
  }
  TakeAttachedBlock(record, e);
  // Only a polyline that is closed and nothing else makes a polygon; a band always does.
  const bool polygon = band.points != nullptr || head.flags == kPolylineClosed;
  SetDrawKind(record, polygon ? kEmrPolygon : kEmrPolyline);
  if (n > kMetaInlinePoints && AllocParaMem(record, kParaDrawPoints, n) == nullptr) return 0;
  return EndMetaBlock(h, record);
}

}  // namespace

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

  const unsigned char* vertices = block + kDxfPolyRecordSize;
  DxfPolylineBand band{nullptr, 0};
  if (DxfPolylineDrawsBand(*head, vertices, static_cast<uint32_t>(n)) &&
      !MakePolylineBand(*head, vertices, static_cast<uint32_t>(n), &band)) {
    return 0;
  }
  int result = DrawPolyline(e, h, i, d, *head, vertices, band);
  DxfFreeLocked(band.points);
  return result;
}
