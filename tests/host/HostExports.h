// The plug-in library as the test host finds it: loaded at run time by name, as the kit's
// host does, and its three exports looked up by name.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "plugin/GvzCom.h"

using InfoFn = int32_t(GVAPI*)(const char*, FileInfo*);
using LoadFn = HGLOBAL(GVAPI*)(const char*, int32_t, int32_t, uint32_t, uint32_t, uint32_t,
                               uint32_t);
using SaveFn = int32_t(GVAPI*)(const char*, HGLOBAL, uint32_t, uint32_t, uint32_t, uint32_t);

struct Exports {
  InfoFn info = nullptr;
  LoadFn load = nullptr;
  SaveFn save = nullptr;
};

// Loads the library (GvzDxf.dll; on Linux GVZDXF_PLUGIN or libGvzDxf.so) and finds the
// exports; false, with a message, when any is missing.
bool FindExports(Exports* e);
// An export of the loaded library by name, and on Windows by ordinal.
void* ExportByName(const char* name);
#if defined(_WIN32)
void* ExportByOrdinal(int ordinal);
#endif
