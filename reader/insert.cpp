// INSERT expansion (not yet: every INSERT fails as naming a missing block).
#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

int ReadInsert(DxfReadState* state, FileBuff* buffer, const DxfInsert* outer) {
  (void)state;
  (void)buffer;
  (void)outer;
  return DxfFail(kDxfBadFile);
}

int CountInsertEntities(DxfReadState* copy, FileBuff* buffer) {
  (void)copy;
  (void)buffer;
  return DxfFail(kDxfBadFile);
}
