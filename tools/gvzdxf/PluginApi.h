// The plug-in as a host sees it: a library loaded at run time and its three exports.
#pragma once

#include <cstdint>
#include <string>

#include "kit/GvzKitHost.h"
#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

using GVDxfFileInfoFn = int32_t(GVAPI*)(const char*, FileInfo*);
using GVDxfFileLoadFn = HGLOBAL(GVAPI*)(const char*, int32_t, int32_t, uint32_t, uint32_t,
                                        uint32_t, uint32_t);
using GVDxfFileSaveFn = int32_t(GVAPI*)(const char*, HGLOBAL, uint32_t, uint32_t, uint32_t,
                                        uint32_t);

struct PluginApi {
  void* library = nullptr;
  GVDxfFileInfoFn fileInfo = nullptr;
  GVDxfFileLoadFn fileLoad = nullptr;
  GVDxfFileSaveFn fileSave = nullptr;
};

// Loads the plug-in from beside the program (or GVZDXF_PLUGIN); false with a message.
bool LoadPlugin(const char* argv0, PluginApi* api, std::string* error);

// What an error code means, in words a person can act on.
const char* DescribeError(int32_t code);
