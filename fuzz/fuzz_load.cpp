// Loads arbitrary bytes as a drawing, with an optional fault chosen by the input, and
// checks that a failed load reports a code and that nothing stays allocated; first, that
// the count pass's scan agrees with the count through the kit's readers and with the
// records read (where the fuzzer links the plug-in's own functions).
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  const std::string& path = InputFile(data, size);
  FuzzCheckCountPass(path);
  FuzzLoad(path, mode);
  return 0;
}
