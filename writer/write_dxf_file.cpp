// Save driver (not yet: nothing is saved).
#include "plugin/DxfErrors.h"
#include "writer/DxfWriter.h"

int WriteDxfFile(const char* path, HGLOBAL image, uint32_t progress) {
  (void)path;
  (void)progress;
  if (image == nullptr) return DxfFail(kDxfNothingToSave);
  return DxfFail(kDxfNotOurImage);
}
