// Access to the records of a vector image.
#include <cstdio>
#include <cstring>

#include "plugin/DxfKinds.h"
#include "tools/gvzdxf/ImageRecords.h"

namespace {

// Bytes of the global memory block that starts at `address`, or 0 when it is none.
uint32_t BlockBytes(const void* address) {
  if (address == nullptr) return 0;
  HGLOBAL h = GlobalHandle(address);
  return h != nullptr ? static_cast<uint32_t>(GlobalSize(h)) : 0;
}

constexpr uint32_t kTextBlockHead = 12;

}  // namespace

LockedImage::LockedImage(HGLOBAL image) : image_(image) {
  if (image_ == nullptr) return;
  header_ = static_cast<const VectImageHeader*>(GlobalLock(image_));
  if (header_ != nullptr) {
    recordCount_ = RecordsThatFit(header_, static_cast<uint32_t>(GlobalSize(image_)));
  }
}

LockedImage::~LockedImage() {
  if (image_ == nullptr) return;
  if (header_ != nullptr) GlobalUnlock(image_);
  _GVFreeVectImage(image_);
}

int32_t RecordsThatFit(const VectImageHeader* header, uint32_t size) {
  if (header == nullptr || size < kVectHeaderSize || header->blockCount <= 0) return 0;
  uint32_t fits = (size - kVectHeaderSize) / kMetaBlockSize;
  uint32_t announced = static_cast<uint32_t>(header->blockCount);
  return static_cast<int32_t>(announced < fits ? announced : fits);
}

const Pnt3d* RecordPoints(const MetaBlock& record, int32_t* count) {
  *count = 0;
  int32_t n = record.pointCount;
  if (n <= 0) return nullptr;
  if (record.paraMem != nullptr && record.blockType != kMetaText) {
    uint32_t room = BlockBytes(record.paraMem) / sizeof(Pnt3d);
    *count = static_cast<uint32_t>(n) <= room ? n : static_cast<int32_t>(room);
    return static_cast<const Pnt3d*>(record.paraMem);
  }
  if (n > kMetaInlinePoints) return nullptr;
  *count = n;
  return record.points;
}

std::string RecordTextBytes(const MetaBlock& record) {
  const unsigned char* block = record.params;
  uint32_t room = kMetaParamsSize;
  if (record.paraMem != nullptr) {
    block = static_cast<const unsigned char*>(record.paraMem);
    room = BlockBytes(record.paraMem);
    if (room < kTextBlockHead) return std::string();
  }
  int32_t length = 0;
  std::memcpy(&length, block, sizeof length);
  if (length <= 0) return std::string();
  uint32_t n = static_cast<uint32_t>(length);
  if (n > room - kTextBlockHead) n = room - kTextBlockHead;
  return std::string(reinterpret_cast<const char*>(block + kTextBlockHead), n);
}

const char* RecordTypeName(int32_t blockType) {
  for (const DxfKindRow& row : kDxfKindRows) {
    if (row.imageKind == blockType) return row.name;
  }
  return "UNKNOWN";
}

std::string ColourText(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF),
                static_cast<unsigned>((colour >> 16) & 0xFF));
  return text;
}
