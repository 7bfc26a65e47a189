// Loads arbitrary bytes as a drawing, with an optional fault chosen by the input, and
// checks that a failed load reports a code and that nothing stays allocated.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  FuzzLoad(InputFile(data, size), mode);
  return 0;
}
