// Positions the reading at the start of a named section, searching from the beginning.
#include <cstring>

#include "reader/DxfReader.h"

int FindSection(DxfReadState* state, const char* name, FileBuff* buffer) {
  buffer->readPos = 0;
  const DxfGroup& group = state->group;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (group.code != 0 || std::strcmp(group.value, "SECTION") != 0) continue;
    // The group after "SECTION" is its name group; it is not itself taken as a new
    // "SECTION" when its code is not 2.
    if (!ReadGroup(state, buffer)) return 0;
    if (group.code == 2 && std::strcmp(group.value, name) == 0) return 1;
  }
}
