// The kit's error status: one per thread, as Windows keeps its last error.
#include "kit/GvzKitHost.h"
#include "plugin/GvzCom.h"

namespace {
thread_local int32_t tErrorStatus = 0;
}

extern "C" {
void GVAPI SetErrorStatus(int32_t code) { tErrorStatus = code; }
int32_t GVAPI GetErrorStatus(void) { return tErrorStatus; }
}
