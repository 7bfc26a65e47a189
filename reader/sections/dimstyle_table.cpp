// DIMSTYLE table reader: the name, arrow size (41, DIMASZ) and overall scale (40,
// DIMSCALE) of each DIMSTYLE entry, for the arrows of LEADERs. A later table of the name
// adds its entries to those read before.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"

int ReadDimStyleTable(DxfReadState* state, FileBuff* buffer) {
  DxfLockedArray<DxfDimStyle> styles;
  for (int32_t k = 0; k < state->dimStyleCount; ++k) {
    if (!styles.Append(state->dimStyles[k])) return 0;
  }
  const DxfGroup& group = state->group;
  DxfDimStyle* entry = nullptr;  // the entry being read; null outside a DIMSTYLE entry
  int result = 1;
  for (;;) {
    if (!ReadGroup(state, buffer)) {
      result = 0;
      break;
    }
    if (group.code == 0) {
      if (std::strcmp(group.value, "ENDTAB") == 0) break;
      // A table without its ENDTAB ends at the next TABLE or at the section's ENDSEC,
      // which the section loop must then see.
      if (std::strcmp(group.value, "TABLE") == 0 || std::strcmp(group.value, "ENDSEC") == 0) {
        buffer->readPos = buffer->groupStart;
        break;
      }
      entry = nullptr;
      if (std::strcmp(group.value, "DIMSTYLE") != 0) continue;
      if (!styles.Append(DxfDimStyle{{0}, -1.0, -1.0})) {
        result = 0;
        break;
      }
      entry = &styles.data()[styles.size() - 1];
      continue;
    }
    if (entry == nullptr) continue;
    if (group.code == 2 && entry->name[0] == '\0') {
      CopyDxfName(entry->name, group.value);
    } else if (group.code == 41) {
      entry->arrowSize = DxfGroupReal(group);
    } else if (group.code == 40) {
      entry->scale = DxfGroupReal(group);
    }
  }
  if (!result) return 0;
  DxfFreeLocked(state->dimStyles);
  state->dimStyleCount = static_cast<int32_t>(styles.size());
  state->dimStyles = styles.Release();
  return 1;
}

const DxfDimStyle* FindDimStyle(const DxfReadState* state, const char* name) {
  for (int32_t k = 0; k < state->dimStyleCount; ++k) {
    if (std::strncmp(state->dimStyles[k].name, name, kDxfLayerNameSize - 1) == 0) {
      return &state->dimStyles[k];
    }
  }
  return nullptr;
}
