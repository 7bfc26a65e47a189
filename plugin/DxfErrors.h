// Error codes reported to the kit, and the one way the plug-in reports them.
#pragma once

#include <cstdint>

#include "plugin/GvzCom.h"

enum DxfErrorCode : int32_t {
  kDxfOk = 0,             // success
  kDxfStopped = 1,        // stopped by the user
  kDxfCannotGoOn = 2,     // cannot go on; also the end of the data
  kDxfOutOfMemory = 3,    // a global memory block cannot be allocated or locked
  kDxfNothingToSave = 5,  // the save received no image
  kDxfBadFile = 6,        // not a readable DXF file, or a file error
  kDxfNotOurImage = 7,    // the image was not made by this plug-in
};

// Reports `code` and returns 0: the failure site's `return DxfFail(code);`. Callers above
// it pass the 0 up without reporting again, so the first code stands.
[[nodiscard]] inline int DxfFail(int32_t code) {
  SetErrorStatus(code);
  return 0;
}
