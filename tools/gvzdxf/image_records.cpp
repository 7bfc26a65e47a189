// Access to the records of a vector image.
#include <cstdio>
#include <cstring>

#include "plugin/DxfKinds.h"
#include "tools/gvzdxf/ImageRecords.h"

namespace {

// Bytes of the global memory block that starts at `address`, or 0 when it is none.
uint32_t BlockBytes(const void* address) {
  // The size comes from the system and not from the record, so a wrong count in the record cannot
  // lead a reader past the block.
  if (address == nullptr) return 0;
  HGLOBAL h = GlobalHandle(address);
  return h != nullptr ? static_cast<uint32_t>(GlobalSize(h)) : 0;
}

}  // namespace

// Takes over the image: the destructor frees it, even when the lock fails here. The record count
// is the header's blockCount limited by the block's real size.
LockedImage::LockedImage(HGLOBAL image) : image_(image) {
  if (image_ == nullptr) return;
  header_ = static_cast<const VectImageHeader*>(GlobalLock(image_));
  if (header_ != nullptr) {
    recordCount_ = RecordsThatFit(header_->blockCount, GlobalSize(image_));
  }
}

LockedImage::~LockedImage() {
  if (image_ == nullptr) return;
  // Unlocks only what was locked, and does so before the image is freed.
  if (header_ != nullptr) GlobalUnlock(image_);
  _GVFreeVectImage(image_);
}

// Callers go by *count, not by the pointer. The points stay in the image's memory, so they are
// valid only as long as it is.
const Pnt3d* RecordPoints(const MetaBlock& record, int32_t* count) {
  *count = 0;
  int32_t n = record.pointCount;
  if (n <= 0) return nullptr;
  // For a text record paraMem holds characters, so its points are sought inline.
  if (record.paraMem != nullptr && record.blockType != kMetaText) {
    uint32_t room = BlockBytes(record.paraMem) / sizeof(Pnt3d);
    *count = static_cast<uint32_t>(n) <= room ? n : static_cast<int32_t>(room);
    return static_cast<const Pnt3d*>(record.paraMem);
  }
  // More points than the inline array holds, with no block to keep them, gives none at all, not a
  // shortened list.
  if (n > kMetaInlinePoints) return nullptr;
  *count = n;
  return record.points;
}

std::string RecordTextBytes(const MetaBlock& record) {
  std::string_view chars = record.paraMem != nullptr
                               ? TextBlockChars(static_cast<const unsigned char*>(record.paraMem),
                                                BlockBytes(record.paraMem))
                               : TextBlockChars(record.params, kMetaParamsSize);
  return std::string(chars);
}

const char* RecordTypeName(int32_t blockType) {
  for (const DxfKindRow& row : kDxfKindRows) {
    if (row.imageKind == blockType) return row.name;
  }
  return "UNKNOWN";
}

// Red is the lowest byte: 0x000080FF gives "#ff8000". The top byte is dropped, and the buffer fits
// the sign, six digits and the closing zero exactly.
std::string ColourText(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF),
                static_cast<unsigned>((colour >> 16) & 0xFF));
  return text;
}
