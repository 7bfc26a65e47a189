// Test seams of the Linux global memory: live-block counters and fault injection.
// Not part of what the plug-in calls; only tests, fuzzers and hosts use them.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

struct GvzMemStats {
  int32_t liveBlocks;     // blocks allocated and not yet freed
  int32_t liveBytes;      // their total size in bytes
  int32_t liveLocks;      // lock count summed over all live blocks
  int32_t movableBlocks;  // the live blocks that are movable (at most 65536)
};

// Operation kinds that fault injection can make fail.
enum GvzMemOp : uint32_t {
  kGvzMemAlloc = 1,    // GlobalAlloc (out of memory: a fixed retry after it fails too)
  kGvzMemReAlloc = 2,  // GlobalReAlloc
  kGvzMemLock = 4,     // GlobalLock
  kGvzMemAll = 7,
};

extern "C" {
GVZCOM_API GvzMemStats GVAPI GvzMemGetStats(void);
// From now on, the n-th operation (1-based) of a kind in opMask fails, once; n = 0 disarms.
GVZCOM_API void GVAPI GvzMemFailNth(uint32_t opMask, int32_t n);
// 1 when the armed fault has fired since GvzMemFailNth.
GVZCOM_API int32_t GVAPI GvzMemFaultFired(void);
}
