// The plug-in as a host sees it: a library loaded at run time and its three exports.
#pragma once

#include <cstdint>
#include <string>

#include "kit/GvzKitHost.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

using GVDxfFileInfoFn = int32_t(GVAPI*)(const char*, FileInfo*);
using GVDxfFileLoadFn = HGLOBAL(GVAPI*)(const char*, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t);
using GVDxfFileSaveFn = int32_t(GVAPI*)(const char*, HGLOBAL, uint32_t, uint32_t, uint32_t,
                                        uint32_t);

struct PluginApi {
  std::string program;  // argv[0]: the plug-in is looked for beside it
  void* library = nullptr;
  GVDxfFileInfoFn fileInfo = nullptr;
  GVDxfFileLoadFn fileLoad = nullptr;
  GVDxfFileSaveFn fileSave = nullptr;
};

// Loads the plug-in named by GVZDXF_PLUGIN, else the one beside the program, else (on
// Linux) the one beside the kit's library, else (on Windows) the one LoadLibrary's search
// finds; false with a message.
bool LoadPlugin(PluginApi* api, std::string* error);
