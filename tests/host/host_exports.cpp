/*
 * Opens the plug-in library at run time and turns its exported names into typed function pointers.
 * The handle is kept in one file-wide variable that the lookups read, so FindExports has to
 * succeed in opening the library before an export is asked for.
 */
#include "tests/host/HostExports.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
#if defined(_WIN32)
HMODULE gLibrary = nullptr;
bool OpenLibrary() {
  gLibrary = LoadLibraryA("GvzDxf.dll");
  return gLibrary != nullptr;
}
#else
void* gLibrary = nullptr;
bool OpenLibrary() {
  const char* path = std::getenv("GVZDXF_PLUGIN");
  // RTLD_NOW resolves undefined functions at once, so a missing one fails here and not in a later
  // call.
  gLibrary = dlopen(path != nullptr ? path : "libGvzDxf.so", RTLD_NOW | RTLD_LOCAL);
  return gLibrary != nullptr;
}
#endif
}  // namespace

#if defined(_WIN32)
void* ExportByName(const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(gLibrary, name));
}
void* ExportByOrdinal(int ordinal) {
  // GetProcAddress takes an ordinal in place of a name pointer when its value fits the low 16
  // bits.
  return reinterpret_cast<void*>(
      GetProcAddress(gLibrary, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal))));
}
#else
void* ExportByName(const char* name) { return dlsym(gLibrary, name); }
#endif

bool FindExports(Exports* e) {
  if (!OpenLibrary()) {
    std::printf("FAILED: cannot load the plug-in library\n");
    return false;
  }
  e->info = reinterpret_cast<InfoFn>(ExportByName("_GVDxfFileInfo"));
  e->load = reinterpret_cast<LoadFn>(ExportByName("_GVDxfFileLoad"));
  e->save = reinterpret_cast<SaveFn>(ExportByName("_GVDxfFileSave"));
  return e->info != nullptr && e->load != nullptr && e->save != nullptr;
}
