// Loads arbitrary bytes as a binary drawing, with an optional fault chosen by the input:
// the binary sentinel goes before an input that lacks it, so that every input reaches the
// binary group reader. The count pass's scan must agree with the count through the
// group reader; a failed load must report a code and the offset where reading stopped,
// within the file; nothing may stay allocated.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "plugin/DxfBinaryForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kSentinel(kDxfBinarySentinel, kDxfBinarySentinelSize);
  FuzzMode mode = TakeFuzzMode(&data, &size);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, kSentinel.size(), kSentinel) != 0) bytes.insert(0, kSentinel);
  const std::string& path = InputFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  FuzzCheckCountPass(path);
  const int32_t error = FuzzLoad(path, mode);
  // The kit read the file (only a failed allocation of its copy comes first) and the reader
  // noted where it stopped.
  const int32_t offset = GetLastDataOffset();
  if (error != 0 && error != 3 && (offset < 0 || static_cast<size_t>(offset) > bytes.size())) {
    std::abort();
  }
  return 0;
}
