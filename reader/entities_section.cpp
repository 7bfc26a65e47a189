// ENTITIES section reader (not yet: the section adds no entity).
#include "reader/DxfReader.h"

int ReadEntitiesSection(DxfReadState* state, FileBuff* buffer, uint32_t progress) {
  (void)state;
  (void)buffer;
  (void)progress;
  return 1;
}
