// Loads arbitrary bytes as a drawing, with an optional fault chosen by the input, and
// checks that a failed load reports a code and that nothing stays allocated.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  const std::string& path = InputFile(data, size);
  GvzMemStats baseline = GvzMemGetStats();
  GvzMemFailNth(kGvzMemAll, mode.memoryFault);
  SetErrorStatus(-1);
  HGLOBAL image =
      _GVDxfFileLoad(path.c_str(), 640, 480, FuzzProgressHandle(mode.progressStop), 0, 0, 0);
  GvzMemFailNth(0, 0);
  if (image != nullptr) {
    if (GetErrorStatus() != 0) std::abort();
    _GVFreeVectImage(image);
  } else if (GetErrorStatus() <= 0) {
    std::abort();  // a failure must say why
  }
  AbortOnLeak(baseline, "load");
  return 0;
}
