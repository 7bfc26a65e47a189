// Bounds for what the writer reads behind a record's addresses.
#include "writer/DxfWriterInternal.h"

size_t DxfReadableBytes(const void* address, int64_t claimed) {
  if (address == nullptr || claimed <= 0) return 0;
  uint64_t bytes = static_cast<uint64_t>(claimed);
  // Memory that the platform's global memory knows is never read past its end.
  HGLOBAL block = GlobalHandle(address);
  if (block != nullptr) {
    uint64_t size = GlobalSize(block);
    if (size < bytes) bytes = size;
  }
  return bytes > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bytes);
}
