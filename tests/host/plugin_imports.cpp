// The plug-in's three exports for programs written against plugin/DxfPlugin.h (the fuzz
// targets' replay under Windows): each call goes to the shipped GvzDxf.dll, loaded at the
// first call, with the import hooks of GvzTestSeams.dll installed, so that the programs
// test the DLL as built and their seams watch it.
#include <cstdio>
#include <cstdlib>

#include "plugin/DxfPlugin.h"
#include "tests/host/HostExports.h"
#include "tests/host/HostFaults.h"

namespace {
const Exports& Library() {
  static const Exports exports = [] {
    Exports e;
    if (!FindExports(&e) || !InstallFaultSeams()) {
      std::fprintf(stderr, "cannot load GvzDxf.dll and hook its imports\n");
      std::abort();
    }
    return e;
  }();
  return exports;
}
}  // namespace

extern "C" {

int32_t GVAPI _GVDxfFileInfo(const char* fileName, FileInfo* info) {
  return Library().info(fileName, info);
}

HGLOBAL GVAPI _GVDxfFileLoad(const char* fileName, int32_t width, int32_t height, uint32_t progress,
                             uint32_t dlg1, uint32_t dlg2, uint32_t dlg3) {
  return Library().load(fileName, width, height, progress, dlg1, dlg2, dlg3);
}

int32_t GVAPI _GVDxfFileSave(const char* fileName, HGLOBAL image, uint32_t progress, uint32_t dlg1,
                             uint32_t dlg2, uint32_t dlg3) {
  return Library().save(fileName, image, progress, dlg1, dlg2, dlg3);
}

}  // extern "C"
