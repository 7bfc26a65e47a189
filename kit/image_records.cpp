// The kit's operations on the records of a vector image: the default drawing
// attributes, the start of a record, its parameter memory, and its drawing data.
#include <cstring>

#include "kit/KitInternal.h"
#include "platform/PortableMaths.h"
#include "plugin/DxfErrors.h"
#include "plugin/GvzCom.h"

namespace {

// Bytes of one kit drawing point (AllocParaMem kind 1): device x and y, int32 each.
constexpr uint32_t kDrawPointSize = 8;

// Our own words in the DrawInfo's kit bytes at 0x10: the record's size, the raster
// operation (13, copy the pen) and the polygon fill mode (1, alternate).
constexpr int32_t kDrawInfoKitWords[3] = {168, 13, 1};

// A drawing coordinate's device pixel: offset + scale * v, rounded half away from zero.
int32_t DevicePixel(double offset, double scale, double v) {
  double d = offset + scale * v;
  return GvzTruncToInt32(d >= 0.0 ? d + 0.5 : d - 0.5);
}

// The number of records that fit in the block at `header`, when it is a global block.
bool FitsInBlock(const VectImageHeader* header, int32_t index) {
  SIZE_T size = 0;
  if (!GvzBlockSizeAt(header, &size))
    return true;  // not ours to measure: blockCount is all there is
  uint64_t end =
      kVectHeaderSize + static_cast<uint64_t>(kMetaBlockSize) * (static_cast<uint64_t>(index) + 1);
  return size >= end;
}

// Movable memory, or fixed when the process has no movable block left (records of large
// drawings): _GVFreeVectImage frees both the same way.
void* AllocLocked(uint32_t size) {
  HGLOBAL h = GvzAllocMovableOrFixed(size);
  if (h == nullptr) return nullptr;
  void* p = GlobalLock(h);
  if (p == nullptr) GlobalFree(h);
  return p;
}

void StoreDrawData(MetaBlock* record, const KitDrawData& data) {
  std::memcpy(record->kit35C, &data, sizeof data);
}

}  // namespace

KitDrawData KitDrawDataOf(const MetaBlock* record) {
  KitDrawData data;
  std::memcpy(&data, record->kit35C, sizeof data);
  return data;
}

extern "C" {

// The kit's defaults: a solid black pen one pixel wide, a solid white brush, a font of
// normal weight in the default character set with no face name, opaque white
// background, black text aligned left and top; our own kit words (above) at 0x10;
// every other byte zero.
void GVAPI InitDrawInfoLD(DrawInfo* drawInfo) {
  if (drawInfo == nullptr) return;
  std::memset(drawInfo, 0, sizeof *drawInfo);
  drawInfo->pen.style = kPenSolid;
  drawInfo->pen.widthX = 1;
  drawInfo->pen.widthY = 1;
  drawInfo->pen.colour = 0x000000;
  drawInfo->brush.style = kBrushSolid;
  drawInfo->brush.colour = 0xFFFFFF;
  drawInfo->font.weight = 400;
  drawInfo->font.charSet = 1;  // the default character set
  drawInfo->bkMode = kBkOpaque;
  drawInfo->textColor = 0x000000;
  drawInfo->bkColor = 0xFFFFFF;
  drawInfo->textAlign = kAlignLeft + kAlignTop;
  std::memcpy(drawInfo->kit10, kDrawInfoKitWords, sizeof kDrawInfoKitWords);
}

// Starts record `index`: its blockId is index + 1 (0 is never a record's), its type and
// a copy of the drawing attributes. Error 2 for a missing argument or a record outside
// the image.
MetaBlock* GVAPI SetMetaBlockBase(VectImageHeader* header, int32_t index, const DrawInfo* drawInfo,
                                  int32_t blockType) {
  if (header == nullptr || drawInfo == nullptr || index < 0 || index >= header->blockCount ||
      !FitsInBlock(header, index)) {
    SetErrorStatus(kDxfCannotGoOn);
    return nullptr;
  }
  MetaBlock* record = MetaBlockAt(header, index);
  record->blockId = static_cast<uint32_t>(index) + 1;
  record->blockType = blockType;
  std::memcpy(&record->drawInfo, drawInfo, sizeof *drawInfo);
  return record;
}

// Zero-filled, locked global memory that the record owns (_GVFreeVectImage frees it):
// `count` points (kParaPoints) or `count` bytes (kParaTextBlock), both kept in paraMem, or
// `count` device points of 8 bytes that the kit keeps for itself (kParaDrawPoints,
// KitSetDrawPoints). Error 2
// for a bad argument or a kind the record already has, error 3 when the memory cannot
// be had.
void* GVAPI AllocParaMem(MetaBlock* record, int32_t kind, int32_t count) {
  if (record == nullptr || count < 1) {
    SetErrorStatus(kDxfCannotGoOn);
    return nullptr;
  }
  uint32_t unit = 0;
  bool taken = false;
  switch (kind) {
    case kParaDrawPoints:
      unit = kDrawPointSize;
      taken = KitDrawPointsOf(record) != nullptr;
      break;
    case kParaPoints:
      unit = sizeof(Pnt3d);
      taken = record->paraMem != nullptr;
      break;
    case kParaTextBlock:
      unit = 1;
      taken = record->paraMem != nullptr;
      break;
    default: taken = true; break;
  }
  if (taken) {
    SetErrorStatus(kDxfCannotGoOn);
    return nullptr;
  }
  if (static_cast<uint32_t>(count) > UINT32_MAX / unit) {
    SetErrorStatus(kDxfOutOfMemory);
    return nullptr;
  }
  void* memory = AllocLocked(static_cast<uint32_t>(count) * unit);
  if (memory == nullptr) {
    SetErrorStatus(kDxfOutOfMemory);
    return nullptr;
  }
  if (kind == kParaDrawPoints) {
    KitSetDrawPoints(record, memory);
  } else {
    record->paraMem = memory;
  }
  return memory;
}

// Derives the record's device-pixel rectangle through the header's crdMap and keeps it
// in the record (KitDrawData); when the record has kParaDrawPoints memory, fills it with the
// device pixel of each point, as many as fit. Its points are in paraMem when there are
// more than 24, else in the record. Returns 1, or 0 (reporting nothing: callers do not
// use the result) when blockId names no record of the image or the points are missing.
int32_t GVAPI CnvOrglToDraw(VectImageHeader* header, int32_t reserved, uint32_t blockId) {
  (void)reserved;
  if (header == nullptr || blockId == 0 || blockId > static_cast<uint32_t>(header->blockCount) ||
      header->blockCount < 0 || !FitsInBlock(header, static_cast<int32_t>(blockId - 1))) {
    return 0;
  }
  MetaBlock* record = MetaBlockAt(header, static_cast<int32_t>(blockId - 1));
  if (record->blockId != blockId || record->pointCount < 0) return 0;
  int32_t n = record->pointCount;
  const Pnt3d* points = record->points;
  if (n > kMetaInlinePoints) {
    points = static_cast<const Pnt3d*>(record->paraMem);
    SIZE_T size = 0;
    if (points == nullptr || !GvzBlockSizeAt(points, &size)) return 0;
    // Never read past the memory, whatever pointCount says.
    uint32_t held = static_cast<uint32_t>(size) / sizeof(Pnt3d);
    if (static_cast<uint32_t>(n) > held) n = static_cast<int32_t>(held);
  }

  const CrdMap& map = header->crdMap;
  auto* drawPoints = static_cast<int32_t*>(KitDrawPointsOf(record));
  uint32_t drawCapacity = 0;
  SIZE_T drawSize = 0;
  if (drawPoints != nullptr && GvzBlockSizeAt(drawPoints, &drawSize)) {
    drawCapacity = static_cast<uint32_t>(drawSize) / kDrawPointSize;
  }
  KitDrawData data{};
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = DevicePixel(map.offsetX, map.scaleX, points[i].x);
    int32_t y = DevicePixel(map.offsetY, map.scaleY, points[i].y);
    if (i == 0) {
      data = KitDrawData{1, x, y, x, y};
    } else {
      if (x < data.left) data.left = x;
      if (x > data.right) data.right = x;
      if (y < data.top) data.top = y;
      if (y > data.bottom) data.bottom = y;
    }
    if (static_cast<uint32_t>(i) < drawCapacity) {
      drawPoints[2 * i] = x;
      drawPoints[2 * i + 1] = y;
    }
  }
  StoreDrawData(record, data);
  return 1;
}

}  // extern "C"
