// The kit's common library as the plug-in sees it: declarations only. On Windows these
// are imported from GvzCom.dll, on Linux from libGvzCom.so.
#pragma once

#include <cstdint>

#include "platform/GlobalMemory.h"
#include "platform/GvzCall.h"
#include "plugin/DxfRecords.h"

extern "C" {

// Files.
GVZCOM_API int32_t GVAPI
DataFileNameSize(const char* fileName);  // 0 when missing, empty or not a regular file
GVZCOM_API int32_t GVAPI
DataFileReadOpen(const char* fileName);                 // -1 on failure or not a regular file
GVZCOM_API int32_t GVAPI DataFileSize(int32_t handle);  // 0 when empty
// kVectFileDxf for ASCII DXF, kVectFileBinaryDxf for binary DXF (plugin/ImageLayout.h)
GVZCOM_API int32_t GVAPI GetVectFileType(int32_t handle);
GVZCOM_API int32_t GVAPI ReadDataFile(int32_t handle, FileBuff* buff, int32_t size);
GVZCOM_API void GVAPI FreeFileBuff(FileBuff* buff);
GVZCOM_API void GVAPI DataFileClose(int32_t handle);
GVZCOM_API int32_t GVAPI DataFileDelete(const char* fileName);

// Line readers over a FileBuff.
GVZCOM_API int32_t GVAPI GetNumberToRtn(FileBuff* buff, int32_t* number);
GVZCOM_API int32_t GVAPI GetStringToRtn(FileBuff* buff, char* text, int32_t size);
// Binary data, which has no lines and is read by the caller itself: notes that a read took
// the data from byte `offset` on, as the line readers note each line they take, so that a
// host can say where a failed load stopped.
GVZCOM_API void GVAPI NoteDataRead(FileBuff* buff, uint32_t offset);

// Error status and progress.
GVZCOM_API void GVAPI SetErrorStatus(int32_t code);
GVZCOM_API int32_t GVAPI PercentDlgOpen(uint32_t arg1, uint32_t arg2, uint32_t arg3);
GVZCOM_API void GVAPI PercentDlgClose(void);
GVZCOM_API int32_t GVAPI PercentProgress(int32_t current, int32_t total, int32_t firstPercent,
                                         int32_t lastPercent, uint32_t progress);

// Angles and points.
GVZCOM_API void GVAPI SetNormAngle(double* degrees);
GVZCOM_API DxfRect GVAPI GetRectFromPnt3d(const Pnt3d* points, int32_t n);

// Image records.
GVZCOM_API void GVAPI InitDrawInfoLD(DrawInfo* drawInfo);
GVZCOM_API MetaBlock* GVAPI SetMetaBlockBase(VectImageHeader* header, int32_t index,
                                             const DrawInfo* drawInfo, int32_t blockType);
GVZCOM_API void* GVAPI AllocParaMem(MetaBlock* record, int32_t kind, int32_t count);
GVZCOM_API int32_t GVAPI CnvOrglToDraw(VectImageHeader* header, int32_t reserved, uint32_t blockId);
GVZCOM_API int32_t GVAPI _GVFreeVectImage(HGLOBAL image);
GVZCOM_API void GVAPI GetCrdDirFromMap(const CrdMap* crdMap, CrdDir* dir);
GVZCOM_API double GVAPI CnvCrdToAng(double cx, double cy, double px, double py, CrdDir dir);

}  // extern "C"
