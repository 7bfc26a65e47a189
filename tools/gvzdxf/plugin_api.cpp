// Finds and loads the plug-in library and its exports by name.
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "tools/gvzdxf/PluginApi.h"

namespace {

std::string DirectoryOf(const char* path) {
  std::string p = path != nullptr ? path : "";
  size_t slash = p.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

#if defined(_WIN32)
const char kPluginName[] = "GvzDxf.dll";
#else
const char kPluginName[] = "libGvzDxf.so";
#endif

}  // namespace

bool LoadPlugin(const char* argv0, PluginApi* api, std::string* error) {
  const char* chosen = std::getenv("GVZDXF_PLUGIN");
  std::string path = chosen != nullptr && *chosen != '\0'
                         ? std::string(chosen)
                         : DirectoryOf(argv0) + "/" + kPluginName;
#if defined(_WIN32)
  HMODULE lib = LoadLibraryA(path.c_str());
  if (lib == nullptr) {
    *error = "cannot load the plug-in " + path;
    return false;
  }
  api->library = lib;
  api->fileInfo = reinterpret_cast<GVDxfFileInfoFn>(
      reinterpret_cast<void*>(GetProcAddress(lib, "_GVDxfFileInfo")));
  api->fileLoad = reinterpret_cast<GVDxfFileLoadFn>(
      reinterpret_cast<void*>(GetProcAddress(lib, "_GVDxfFileLoad")));
  api->fileSave = reinterpret_cast<GVDxfFileSaveFn>(
      reinterpret_cast<void*>(GetProcAddress(lib, "_GVDxfFileSave")));
#else
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* why = dlerror();
    *error = "cannot load the plug-in " + path + (why != nullptr ? std::string(": ") + why : "");
    return false;
  }
  api->library = lib;
  api->fileInfo = reinterpret_cast<GVDxfFileInfoFn>(dlsym(lib, "_GVDxfFileInfo"));
  api->fileLoad = reinterpret_cast<GVDxfFileLoadFn>(dlsym(lib, "_GVDxfFileLoad"));
  api->fileSave = reinterpret_cast<GVDxfFileSaveFn>(dlsym(lib, "_GVDxfFileSave"));
#endif
  if (api->fileInfo == nullptr || api->fileLoad == nullptr || api->fileSave == nullptr) {
    *error = "the plug-in " + path + " lacks its exports";
    return false;
  }
  return true;
}

const char* DescribeError(int32_t code) {
  switch (code) {
    case 0: return "success";
    case 1: return "stopped by the user";
    case 2: return "the drawing ends too early or lacks a section it needs";
    case 3: return "out of memory";
    case 5: return "nothing to save";
    case 6: return "not a readable DXF file";
    case 7: return "not an image made by the DXF plug-in";
    default: return "unknown error";
  }
}
