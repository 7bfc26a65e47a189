// gvz_test_host: loads the plug-in library at run time and exercises its exports.
//
//   gvz_test_host check SAMPLE.dxf   exports by name (and on Windows by ordinal), the
//                                    identification of a sample and of a missing file
//   gvz_test_host load FILE...       loads each file and prints an image summary
//   gvz_test_host save IN OUT        loads IN and saves it as OUT
//
// Exit status 0 when every check passed. The summary lines are the same on both builds,
// so the Windows DLL's results can be compared with the Linux library's.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "kit/GvzKitHost.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

namespace {

using InfoFn = int32_t(GVAPI*)(const char*, FileInfo*);
using LoadFn = HGLOBAL(GVAPI*)(const char*, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                               uint32_t);
using SaveFn = int32_t(GVAPI*)(const char*, HGLOBAL, uint32_t, uint32_t, uint32_t, uint32_t);

struct Exports {
  InfoFn info = nullptr;
  LoadFn load = nullptr;
  SaveFn save = nullptr;
};

int gFailures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++gFailures;
}

#if defined(_WIN32)
HMODULE gLibrary = nullptr;
void* ByName(const char* name) { return reinterpret_cast<void*>(GetProcAddress(gLibrary, name)); }
void* ByOrdinal(int ordinal) {
  return reinterpret_cast<void*>(
      GetProcAddress(gLibrary, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal))));
}
bool OpenLibrary() {
  gLibrary = LoadLibraryA("GvzDxf.dll");
  return gLibrary != nullptr;
}
#else
void* gLibrary = nullptr;
void* ByName(const char* name) { return dlsym(gLibrary, name); }
bool OpenLibrary() {
  const char* path = std::getenv("GVZDXF_PLUGIN");
  gLibrary = dlopen(path != nullptr ? path : "libGvzDxf.so", RTLD_NOW | RTLD_LOCAL);
  return gLibrary != nullptr;
}
#endif

bool FindExports(Exports* e) {
  if (!OpenLibrary()) {
    std::printf("FAILED: cannot load the plug-in library\n");
    return false;
  }
  e->info = reinterpret_cast<InfoFn>(ByName("_GVDxfFileInfo"));
  e->load = reinterpret_cast<LoadFn>(ByName("_GVDxfFileLoad"));
  e->save = reinterpret_cast<SaveFn>(ByName("_GVDxfFileSave"));
  return e->info != nullptr && e->load != nullptr && e->save != nullptr;
}

int RunCheck(const Exports& e, const char* sample) {
  Check(e.info != nullptr && e.load != nullptr && e.save != nullptr, "exports found by name");
#if defined(_WIN32)
  Check(ByOrdinal(1) == reinterpret_cast<void*>(e.info), "_GVDxfFileInfo is ordinal 1");
  Check(ByOrdinal(2) == reinterpret_cast<void*>(e.load), "_GVDxfFileLoad is ordinal 2");
  Check(ByOrdinal(3) == reinterpret_cast<void*>(e.save), "_GVDxfFileSave is ordinal 3");
  Check(ByOrdinal(4) == nullptr, "no ordinal 4");
  Check(ByName("_GVDxfFileInfo@8") == nullptr, "no decorated names exported");
#endif
  unsigned char raw[sizeof(FileInfo)];
  std::memset(raw, 0xAB, sizeof raw);
  SetErrorStatus(9);
  int32_t result = e.info(sample, reinterpret_cast<FileInfo*>(raw));
  Check(result == 1 && GetErrorStatus() == 0, "sample identified, error status 0");
  FileInfo info;
  std::memcpy(&info, raw, sizeof info);
  Check(info.kind == 22 && info.word32 == 1 && info.word0 == 0 && info.word30 == 0,
        "FileInfo fields 0, 28, 30, 32");
  Check(raw[2] == 0xAB && raw[3] == 0xAB && raw[34] == 0xAB && raw[35] == 0xAB,
        "FileInfo bytes 2-3 and 34-35 untouched");
  Check(static_cast<int32_t>(info.fileSize) == DataFileNameSize(sample), "FileInfo size");
  SetErrorStatus(0);
  Check(e.info("no-such-drawing.dxf", &info) == 0 && GetErrorStatus() == 6,
        "missing file refused with error 6");
  return gFailures == 0 ? 0 : 1;
}

void PrintSummary(const char* file, HGLOBAL image) {
  auto* header = static_cast<const VectImageHeader*>(GlobalLock(image));
  if (header == nullptr) {
    std::printf("%s: cannot lock the image\n", file);
    ++gFailures;
    return;
  }
  std::map<int32_t, int> types;
  for (int32_t i = 0; i < header->blockCount; ++i) ++types[MetaBlockAt(header, i)->blockType];
  std::printf("%s: %d records; extents %.6f %.6f %.6f %.6f; device %d x %d;", file,
              static_cast<int>(header->blockCount), header->extMin.x, header->extMin.y,
              header->extMax.x, header->extMax.y, static_cast<int>(header->viewMap.viewportExtX),
              static_cast<int>(-header->viewMap.viewportExtY));
  for (const auto& t : types) std::printf(" %d:%d", static_cast<int>(t.first), t.second);
  std::printf("\n");
  GlobalUnlock(image);
}

int RunLoad(const Exports& e, int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    HGLOBAL image = e.load(argv[i], 0, 0, 0, 0, 0, 0);
    if (image == nullptr) {
      std::printf("%s: load failed with error %d\n", argv[i], static_cast<int>(GetErrorStatus()));
      ++gFailures;
      continue;
    }
    PrintSummary(argv[i], image);
    _GVFreeVectImage(image);
  }
  return gFailures == 0 ? 0 : 1;
}

int RunSave(const Exports& e, const char* in, const char* out) {
  HGLOBAL image = e.load(in, 0, 0, 0, 0, 0, 0);
  if (image == nullptr) {
    std::printf("%s: load failed with error %d\n", in, static_cast<int>(GetErrorStatus()));
    return 1;
  }
  int32_t saved = e.save(out, image, 0, 0, 0, 0);
  int32_t code = GetErrorStatus();
  _GVFreeVectImage(image);
  if (saved == 0) {
    std::printf("%s: save failed with error %d\n", out, static_cast<int>(code));
    return 1;
  }
  std::printf("%s: saved\n", out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GvzSetProgressBar(kGvzBarOff);
  Exports e;
  if (argc < 2 || !FindExports(&e)) {
    std::printf("usage: gvz_test_host check SAMPLE | load FILE... | save IN OUT\n");
    return 2;
  }
  if (std::strcmp(argv[1], "check") == 0 && argc == 3) return RunCheck(e, argv[2]);
  if (std::strcmp(argv[1], "load") == 0) return RunLoad(e, argc - 2, argv + 2);
  if (std::strcmp(argv[1], "save") == 0 && argc == 4) return RunSave(e, argv[2], argv[3]);
  std::printf("usage: gvz_test_host check SAMPLE | load FILE... | save IN OUT\n");
  return 2;
}
