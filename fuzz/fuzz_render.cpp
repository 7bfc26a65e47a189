// Loads arbitrary bytes and draws the image as gvzdxf render does (the page colour chosen
// and given, the texts by the drawing's code page): no crash, no undefined behaviour, and a
// complete SVG document every time.
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kit/GvzKitHost.h"
#include "platform/MemoryTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"
#include "tools/gvzdxf/ImageRecords.h"
#include "tools/gvzdxf/SvgRenderer.h"
#include "tools/gvzdxf/TextDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMode mode = TakeFuzzMode(&data, &size);
  const std::string& path = InputFile(data, size);
  GvzMemStats baseline = GvzMemGetStats();
  HGLOBAL handle = _GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0);
  if (handle != nullptr) {
    SvgOptions options;
    options.codePage = ReadDrawingCodePage(path);
    // The mode byte also chooses the page: chosen, transparent, or a given colour.
    int page = mode.memoryFault % 3;
    options.hasBackground = page != 0;
    options.transparent = page == 1;
    options.background = static_cast<uint32_t>(mode.progressStop) * 0x010101u & 0xFFFFFFu;
    {
      LockedImage image(handle);  // frees the image when it goes
      if (image.header() == nullptr) std::abort();
      std::string svg = RenderSvg(image.header(), image.recordCount(), options);
      if (svg.rfind("</svg>") == std::string::npos) std::abort();
    }
  }
  AbortOnLeak(baseline, "render");
  return 0;
}
