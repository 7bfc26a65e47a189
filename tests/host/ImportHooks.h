// The test seams of the Windows build (GvzTestSeams.dll): the functions of
// platform/MemoryTestSeams.h and platform/TextFileTestSeams.h, served by hooks in the import
// tables of the shipped GvzDxf.dll and GvzCom.dll instead of by a stand-in of kernel32.
// Their kernel32 imports of global memory and file output, and their C runtime heap
// imports, are redirected to wrappers that count what is live and can fail the n-th
// operation of a kind, once, as the Linux stand-ins do; the DLLs' own bytes stay as built.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

// The file operations of Windows that Linux has no fault for: the queries of a save, what
// it asks about its target before it writes (GetFileAttributesA, GetFileInformationByHandle,
// GetFinalPathNameByHandleA, and the opening and closing of an existing file for them). A
// save may ride such a fault out when it can tell what it needs without that answer.
constexpr uint32_t kGvzFileQuery = 32;
// The kit's reads of a drawing through the C runtime: fopen, _fstat64, fgetpos, fsetpos,
// getc, fread (Linux has no fault for them).
constexpr uint32_t kGvzFileRead = 64;

extern "C" {
// Hooks the imports of GvzCom.dll and GvzDxf.dll, those loaded now (again after a later
// LoadLibrary: hooking twice is harmless). The number of modules hooked.
GVZCOM_API int32_t GVAPI GvzHooksInstall(void);
// The C runtime heap blocks that the two DLLs allocated since their hooks and did not free.
GVZCOM_API int32_t GVAPI GvzHooksLiveHeapBlocks(void);
}
