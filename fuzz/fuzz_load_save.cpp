// Loads arbitrary bytes and saves the image, with an optional fault chosen by the input (in
// the load or in the save): a failed load or save reports its code, a save either succeeds
// or leaves no file at all, and nothing stays allocated.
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
    FuzzSave(image, mode, mode.saveOnly ? mode.memoryFault : 0);
    _GVFreeVectImage(image);
  }
  if (GvzTextFileGetStats().openFiles != 0) std::abort();
  AbortOnLeak(baseline, "load and save");
  return 0;
}
