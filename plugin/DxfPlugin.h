// The plug-in's exports and its load driver.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"
#include "plugin/DxfRecords.h"

// On Windows the .def file exports the three by name and ordinal, and nothing else.
#if defined(_WIN32)
#define GVZDXF_API
#else
#define GVZDXF_API GVZ_EXPORT
#endif

extern "C" {
GVZDXF_API int32_t GVAPI _GVDxfFileInfo(const char* fileName, FileInfo* info);
GVZDXF_API HGLOBAL GVAPI _GVDxfFileLoad(const char* fileName, int32_t width, int32_t height,
                                        uint32_t progress, uint32_t dlg1, uint32_t dlg2,
                                        uint32_t dlg3);
GVZDXF_API int32_t GVAPI _GVDxfFileSave(const char* fileName, HGLOBAL image, uint32_t progress,
                                        uint32_t dlg1, uint32_t dlg2, uint32_t dlg3);
}

[[nodiscard]] int GetDxfFileInfo(const char* fileName, FileInfo* info);
[[nodiscard]] HGLOBAL LoadDxfFile(const char* fileName, int32_t width, int32_t height,
                                  uint32_t progress);
// Frees what the state owns, then the state. `built` is 1 once the builder has taken the
// entities' attached blocks.
void ReleaseReadState(DxfReadState* state, int built);
