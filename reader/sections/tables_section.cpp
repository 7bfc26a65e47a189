// TABLES section reader: finds the LAYER and DIMSTYLE tables; every other table is passed
// over.
#include <cstring>

#include "reader/DxfReader.h"

int ReadTablesSection(DxfReadState* state, FileBuff* buffer) {
  const DxfGroup& group = state->group;
  for (;;) {
    do {
      if (!ReadGroup(state, buffer)) return 0;
    } while (group.code != 0);
    if (std::strcmp(group.value, "TABLE") == 0) {
      // The table's name group; anything else is passed over with it.
      if (!ReadGroup(state, buffer)) return 0;
      if (group.code == 2 && std::strcmp(group.value, "LAYER") == 0 &&
          !ReadLayerTable(state, buffer)) {
        return 0;
      }
      if (group.code == 2 && std::strcmp(group.value, "DIMSTYLE") == 0 &&
          !ReadDimStyleTable(state, buffer)) {
        return 0;
      }
    } else if (std::strcmp(group.value, "ENDSEC") == 0) {
      return 1;
    }
  }
}
