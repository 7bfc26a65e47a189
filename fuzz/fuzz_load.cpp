// Loads arbitrary bytes as a drawing, with an optional fault chosen by the input, and
// checks that a failed load reports a code and that nothing stays allocated; first, that
// the count pass's scan agrees with the count through the kit's readers and with the
// records read (where the fuzzer links the plug-in's own functions).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"
#if defined(GVZ_COUNT_CHECK)
#include "tests/support/CountCheck.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  const std::string& path = InputFile(data, size);
  GvzMemStats baseline = GvzMemGetStats();
#if defined(GVZ_COUNT_CHECK)
  std::string why;
  if (!CountPassAgrees(path.c_str(), &why)) {
    std::fprintf(stderr, "fuzz_load: the count pass disagrees: %s\n", why.c_str());
    std::abort();
  }
  AbortOnLeak(baseline, "count check");
#endif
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
