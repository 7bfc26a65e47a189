// HEADER section reader (not yet: the section is passed over).
#include "reader/DxfReader.h"

int ReadHeaderSection(DxfReadState* state, FileBuff* buffer) {
  (void)state;
  (void)buffer;
  return 1;
}
