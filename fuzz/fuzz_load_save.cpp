// Loads arbitrary bytes and saves the image, with an optional fault chosen by the input:
// the save either succeeds or leaves no file, and nothing stays allocated.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  const std::string& in = WriteScratchFile(data, size, ".in.dxf");
  GvzMemStats baseline = GvzMemGetStats();
  HGLOBAL image = _GVDxfFileLoad(in.c_str(), 0, 0, 0, 0, 0, 0);
  if (image != nullptr) {
    std::string out = in + ".out.dxf";
    std::remove(out.c_str());
    GvzMemFailNth(kGvzMemAll, mode.memoryFault);
    int32_t saved =
        _GVDxfFileSave(out.c_str(), image, FuzzProgressHandle(mode.progressStop), 0, 0, 0);
    GvzMemFailNth(0, 0);
    std::FILE* f = std::fopen(out.c_str(), "rb");
    bool exists = f != nullptr;
    if (f != nullptr) std::fclose(f);
    if (saved == 0 && (exists || GetErrorStatus() <= 0)) std::abort();
    if (saved != 0 && !exists) std::abort();
    std::remove(out.c_str());
    _GVFreeVectImage(image);
  }
  AbortOnLeak(baseline, "load and save");
  return 0;
}
