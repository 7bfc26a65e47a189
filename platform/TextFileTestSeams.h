// Test seams of the Linux file output: counters and fault injection. Not part of what the
// plug-in calls; only tests and fuzzers use them.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

struct GvzTextFileStats {
  int32_t openFiles;  // files created and not yet closed
  int32_t creates;    // TextFileCreate calls since the last reset
  int32_t writes;     // TextFileWrite calls since the last reset
  int32_t closes;     // TextFileClose calls since the last reset
  int32_t replaces;   // TextFileReplace calls since the last reset
};

// Operation kinds that fault injection can make fail.
enum GvzTextFileOp : uint32_t {
  kGvzFileCreate = 1,
  kGvzFileWrite = 2,
  kGvzFileClose = 4,  // the file is closed, but the close reports an error
  kGvzFileReplace = 8,
  kGvzFileAll = 15,
};

extern "C" {
GVZCOM_API GvzTextFileStats GVAPI GvzTextFileGetStats(void);
// Sets the call counters (not openFiles) back to 0.
GVZCOM_API void GVAPI GvzTextFileResetStats(void);
// From now on, the n-th operation (1-based) of a kind in opMask fails, once; n = 0 disarms.
GVZCOM_API void GVAPI GvzTextFileFailNth(uint32_t opMask, int32_t n);
// 1 when the armed fault has fired since GvzTextFileFailNth.
GVZCOM_API int32_t GVAPI GvzTextFileFaultFired(void);
}
