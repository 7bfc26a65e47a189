// Loads arbitrary bytes and saves the image, with an optional fault chosen by the input (in
// the load or in the save): a failed load or save reports its code, a save either succeeds
// or leaves no file at all, and nothing stays allocated.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "platform/TextFileTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  const std::string& in = InputFile(data, size);
  GvzMemStats baseline = GvzMemGetStats();
  GvzMemFailNth(kGvzMemAll, mode.saveOnly ? 0 : mode.memoryFault);
  SetErrorStatus(-1);
  HGLOBAL image = _GVDxfFileLoad(in.c_str(), 0, 0, 0, 0, 0, 0);
  GvzMemFailNth(0, 0);
  if (image == nullptr && GetErrorStatus() <= 0) std::abort();
  if (image != nullptr) {
    const std::string& out = ScratchOutputPath(".dxf");
    GvzMemFailNth(kGvzMemAll, mode.saveOnly ? mode.memoryFault : 0);
    GvzTextFileFailNth(kGvzFileAll, mode.fileFault);
    SetErrorStatus(-1);
    int32_t saved = _GVDxfFileSave(out.c_str(), image, FuzzProgressHandle(mode.progressStop),
                                   0, 0, 0);
    GvzMemFailNth(0, 0);
    GvzTextFileFailNth(0, 0);
    bool exists = FileExists(out);
    if (saved == 0 && (exists || GetErrorStatus() <= 0)) std::abort();
    if (saved != 0 && !exists) std::abort();
    std::remove(out.c_str());
    AbortOnStrayFiles("save");
    _GVFreeVectImage(image);
  }
  if (GvzTextFileGetStats().openFiles != 0) std::abort();
  AbortOnLeak(baseline, "load and save");
  return 0;
}
