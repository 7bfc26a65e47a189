// Windows global memory as the plug-in and the kit use it. On Windows this is kernel32;
// on Linux the same functions are provided by libGvzCom.so (platform/global_memory.cpp).
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
typedef void* HGLOBAL;
typedef uint32_t UINT;
typedef uint32_t SIZE_T;
typedef int32_t BOOL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040

extern "C" {
GVZCOM_API HGLOBAL GVAPI GlobalAlloc(UINT flags, SIZE_T bytes);
GVZCOM_API HGLOBAL GVAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
GVZCOM_API void* GVAPI GlobalLock(HGLOBAL mem);
GVZCOM_API BOOL GVAPI GlobalUnlock(HGLOBAL mem);
GVZCOM_API HGLOBAL GVAPI GlobalHandle(const void* mem);
GVZCOM_API HGLOBAL GVAPI GlobalFree(HGLOBAL mem);
GVZCOM_API SIZE_T GVAPI GlobalSize(HGLOBAL mem);
}
#endif

// Whether `data` is where a block's data start, with the block's size in *size:
// GlobalSize(GlobalHandle(data)) in one call, for the kit's checks on every record.
#if defined(_WIN32)
inline bool GvzBlockSizeAt(const void* data, SIZE_T* size) {
  HGLOBAL h = GlobalHandle(data);
  if (h == nullptr) return false;
  *size = GlobalSize(h);
  return true;
}
#else
bool GvzBlockSizeAt(const void* data, SIZE_T* size);
#endif

// Movable and zero-filled: the flags of every block that outlives one function.
constexpr UINT kDxfMemFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;  // 0x42
// Fixed and zero-filled: the fallback of the blocks that one drawing needs by the
// thousand.
constexpr UINT kDxfFixedMemFlags = GMEM_FIXED | GMEM_ZEROINIT;  // 0x40

// `bytes` of zero-filled memory: movable when the platform gives it, else fixed. A
// process gets at most 65536 movable blocks, and every TEXT and POLYLINE of a drawing
// holds one (and its record in the image often another). A fixed block's handle is its
// address, and GlobalLock, GlobalHandle, GlobalUnlock, GlobalSize and GlobalFree take it
// as they take a movable block's, so its owner locks and frees it the same way.
inline HGLOBAL GvzAllocMovableOrFixed(SIZE_T bytes) {
  HGLOBAL h = GlobalAlloc(kDxfMemFlags, bytes);
  return h != nullptr ? h : GlobalAlloc(kDxfFixedMemFlags, bytes);
}
