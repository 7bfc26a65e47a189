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

// Opens the plug-in library at run time and fills a PluginApi with its handle and three function
// pointers. A non-empty GVZDXF_PLUGIN is the only path tried; otherwise the search starts in the
// directory of api->program, which must therefore be set before the call, and has one fallback per
// platform. Failure returns false with the reason in error.
std::string DirectoryOf(const char* path) {
  std::string p = path != nullptr ? path : "";
  size_t slash = p.find_last_of("/\\");
  // "/gvzdxf" gives an empty string, which the callers' added "/" turns back into the root.
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

#if defined(_WIN32)
const char kPluginName[] = "GvzDxf.dll";
#else
const char kPluginName[] = "libGvzDxf.so";
#endif

}  // namespace

bool LoadPlugin(PluginApi* api, std::string* error) {
  const char* chosen = std::getenv("GVZDXF_PLUGIN");
  bool named = chosen != nullptr && *chosen != '\0';
  std::string path =
      named ? std::string(chosen) : DirectoryOf(api->program.c_str()) + "/" + kPluginName;
#if defined(_WIN32)
  HMODULE lib = LoadLibraryA(path.c_str());
  // A bare file name makes Windows go through its own DLL search order.
  if (lib == nullptr && !named) lib = LoadLibraryA(kPluginName);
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
  // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr && !named) {
    // A build tree keeps the libraries in another directory than the program: look
    // beside the kit's library, which the program is linked with.
    std::string besideError = dlerror();
    Dl_info kit{};
    // The address of a kit function tells which loaded file holds it.
    if (dladdr(reinterpret_cast<void*>(&GetErrorStatus), &kit) != 0 && kit.dli_fname != nullptr) {
      std::string besideKit = DirectoryOf(kit.dli_fname) + "/" + kPluginName;
      lib = dlopen(besideKit.c_str(), RTLD_NOW | RTLD_LOCAL);
      // Reading the error clears it; the message keeps the first failure, from besideError.
      if (lib == nullptr) dlerror();
    }
    if (lib == nullptr) {
      *error = "cannot load the plug-in " + path + ": " + besideError;
      return false;
    }
  }
  // Only a path named by GVZDXF_PLUGIN can still be null here.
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
