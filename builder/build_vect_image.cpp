// Build driver (not yet: no image is made).
#include "builder/DxfBuilder.h"
#include "plugin/DxfErrors.h"

HGLOBAL BuildVectImage(DxfReadState* state, int32_t width, int32_t height, uint32_t progress) {
  (void)state;
  (void)width;
  (void)height;
  (void)progress;
  SetErrorStatus(kDxfCannotGoOn);
  return nullptr;
}
