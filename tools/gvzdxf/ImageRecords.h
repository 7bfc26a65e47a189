// Reading a vector image the way its layout says, without trusting counts blindly.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/GvzCom.h"
#include "plugin/VectImage.h"

// An image handed over by a load: locked while this lives, then unlocked and freed with
// the kit.
class LockedImage {
 public:
  explicit LockedImage(HGLOBAL image);
  ~LockedImage();
  LockedImage(const LockedImage&) = delete;
  LockedImage& operator=(const LockedImage&) = delete;

  const VectImageHeader* header() const { return header_; }
  // The records the header announces, as far as the block really holds them.
  int32_t recordCount() const { return recordCount_; }
  const MetaBlock& record(int32_t i) const { return *MetaBlockAt(header_, i); }

 private:
  HGLOBAL image_;
  const VectImageHeader* header_ = nullptr;
  int32_t recordCount_ = 0;
};

// The record's points: from parameter memory when the record has it (and it is not a
// text block), else inline. *count is 0 when the points cannot be found.
const Pnt3d* RecordPoints(const MetaBlock& record, int32_t* count);

// The bytes of a TEXT record's text block (from parameter memory or from params).
std::string RecordTextBytes(const MetaBlock& record);

// The name of a record type ("LINE", ...) or "UNKNOWN".
const char* RecordTypeName(int32_t blockType);

// A COLORREF (0x00BBGGRR) as "#rrggbb".
std::string ColourText(uint32_t colour);
