// Loads arbitrary bytes and writes the image as gvzdxf dump does: no crash, no undefined
// behaviour, one line per record, and the same text from a second load.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"
#include "tools/gvzdxf/ImageJson.h"
#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {
std::string Dump(const std::string& path, int codePage, bool* loaded) {
  HGLOBAL handle = _GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0);
  *loaded = handle != nullptr;
  if (handle == nullptr) return {};
  LockedImage image(handle);  // frees the image when it goes
  if (image.header() == nullptr) std::abort();
  return ImageJson(image.header(), image.recordCount(), codePage);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TakeFuzzMode(&data, &size);
  const std::string& path = InputFile(data, size);
  GvzMemStats baseline = GvzMemGetStats();
  int codePage = ReadDrawingCodePage(path);
  bool loaded = false;
  std::string first = Dump(path, codePage, &loaded);
  if (loaded) {
    bool again = false;
    if (Dump(path, codePage, &again) != first || !again) std::abort();
  }
  AbortOnLeak(baseline, "dump");
  return 0;
}
