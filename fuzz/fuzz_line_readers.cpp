// Reads arbitrary bytes line by line, as numbers and as text, from an exact-size heap
// copy so that a one-byte overread is seen by AddressSanitizer.
#include <cstdlib>
#include <cstring>

#include "plugin/GvzCom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char* copy = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size > 0) std::memcpy(copy, data, size);
  FileBuff buff;
  std::memset(&buff, 0, sizeof buff);
  buff.data = copy;
  buff.size = static_cast<uint32_t>(size);
  char text[4096];
  int32_t number = 0;
  uint32_t last = 0;
  for (int i = 0;; ++i) {
    int32_t ok = (i % 2 == 0) ? GetNumberToRtn(&buff, &number) : GetStringToRtn(&buff, text, 4096);
    if (ok == 0) break;
    if (buff.readPos <= last || buff.readPos > buff.size) std::abort();  // always moves on
    last = buff.readPos;
    if (i % 2 == 1 && std::strlen(text) > 4095) std::abort();
  }
  std::free(copy);
  return 0;
}
