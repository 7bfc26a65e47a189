// Test seams of the Linux file output: counters and fault injection. Not part of what the
// plug-in calls; only tests and fuzzers use them.
#pragma once

#include <cstdint>

#include "platform/GvzCall.h"

struct GvzTextFileStats {
  int32_t openFiles;    // files created and not yet closed
  int32_t creates;      // TextFileCreate and TextFileCreateReplacement calls since the reset
  int32_t writes;       // TextFileWrite calls since the last reset
  int32_t closes;       // closes (TextFileClose, and the close of a commit) since the reset
  int32_t replaces;     // moves of a committed replacement over its target since the reset
  int32_t syncs;        // flushes of a replacement's data to the disk since the reset
  int32_t folderSyncs;  // flushes of a target's folder after the move since the reset
  int32_t links;        // names given to unnamed replacements since the reset
};

// Operation kinds that fault injection can make fail.
enum GvzTextFileOp : uint32_t {
  kGvzFileCreate = 1,
  kGvzFileWrite = 2,
  kGvzFileClose = 4,    // the file is closed, but the close reports an error
  kGvzFileReplace = 8,  // a finished replacement cannot be given its name or moved
  kGvzFileSync = 16,    // the replacement's data do not reach the disk
  kGvzFileAll = 31,
};

extern "C" {
GVZCOM_API GvzTextFileStats GVAPI GvzTextFileGetStats(void);
// Sets the call counters (not openFiles) back to 0.
GVZCOM_API void GVAPI GvzTextFileResetStats(void);
// From now on, the n-th operation (1-based) of a kind in opMask fails, once; n = 0 disarms.
GVZCOM_API void GVAPI GvzTextFileFailNth(uint32_t opMask, int32_t n);
// 1 when the armed fault has fired since GvzTextFileFailNth.
GVZCOM_API int32_t GVAPI GvzTextFileFaultFired(void);
// With `on`, replacements are made with a name from the start, as on a file system
// without unnamed files.
GVZCOM_API void GVAPI GvzTextFileNamedOnly(int32_t on);
// The path of the last replacement named on this process (for tests of its name).
GVZCOM_API void GVAPI GvzTextFileLastReplacement(char* path, uint32_t size);
}
