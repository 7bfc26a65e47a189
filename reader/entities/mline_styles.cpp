// MLINESTYLE objects, read once a load from the OBJECTS section on copies of the state and
// the buffer, so that the reading of the entities goes on where it stands.
#include "reader/entities/MlineStyles.h"

#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"

namespace {

// Walks the section from `start` to its ENDSEC, handing each MLINESTYLE's groups to
// onGroup with the style's number (from 0).
template <typename OnGroup>
int WalkStyles(DxfReadState* copy, FileBuff* buffer, uint32_t start, OnGroup onGroup) {
  buffer->readPos = start;
  int32_t style = -1;
  int inStyle = 0;
  for (;;) {
    if (!ReadGroup(copy, buffer)) return 0;
    const DxfGroup& group = copy->group;
    if (group.code == 0) {
      if (std::strcmp(group.value, "ENDSEC") == 0) return 1;
      inStyle = std::strcmp(group.value, "MLINESTYLE") == 0;
      style += inStyle;
    } else if (inStyle) {
      onGroup(style, group);
    }
  }
}

// Reads the styles into a new table, or none when the drawing has no OBJECTS section.
int ReadStyles(DxfReadState* state, const FileBuff* buffer, DxfMlineStyles** table) {
  *table = nullptr;
  auto* copy = static_cast<DxfReadState*>(DxfAllocLocked(sizeof(DxfReadState)));
  if (copy == nullptr) return DxfFail(kDxfOutOfMemory);
  std::memcpy(copy, state, sizeof *copy);
  copy->blockCache = nullptr;  // the section is read from the file data
  copy->insertDepth = 0;
  SelectGroupReader(copy);
  FileBuff b = *buffer;
  int result = 1;
  if (FindSection(copy, "OBJECTS", &b)) {
    const uint32_t start = b.readPos;
    int32_t count = 0;
    result =
        WalkStyles(copy, &b, start, [&](int32_t style, const DxfGroup&) { count = style + 1; });
    uint32_t size = 0;
    if (result && count > 0 &&
        !DxfCheckedMul(static_cast<uint32_t>(count), sizeof(DxfMlineStyle), &size)) {
      result = DxfFail(kDxfOutOfMemory);
    }
    if (result && count > 0) {
      *table = static_cast<DxfMlineStyles*>(DxfAllocLocked(size + sizeof(int32_t)));
      if (*table == nullptr) result = DxfFail(kDxfOutOfMemory);
    }
    if (result && *table != nullptr) {
      DxfMlineStyles* t = *table;
      t->count = count;
      result = WalkStyles(copy, &b, start, [&](int32_t style, const DxfGroup& group) {
        DxfMlineStyle& s = t->styles[style];
        const int32_t e = s.elements - 1;  // the element being read
        if (group.code == 2 && s.name[0] == '\0') {
          CopyMlineStyleName(s.name, group.value);
        } else if (group.code == 49 && s.elements < kDxfMaxMlineElements) {
          s.colour[s.elements] = 256;
          s.lineType[s.elements] = kDxfLineTypeByLayer;
          ++s.elements;
        } else if (group.code == 62 && e >= 0) {  // before the first 49: the fill's
          s.colour[e] = DxfToInt(group.value);
        } else if (group.code == 6 && e >= 0) {
          s.lineType[e] = std::strcmp(group.value, "BYLAYER") == 0 ? kDxfLineTypeByLayer
                          : std::strcmp(group.value, "BYBLOCK") == 0
                              ? kDxfLineTypeByBlock
                              : GetDxfLineTypeNo(group.value);
        }
      });
    }
  }
  DxfFreeLocked(copy);
  if (!result) {
    DxfFreeLocked(*table);
    *table = nullptr;
  }
  return result;
}

}  // namespace

int FindMlineStyle(DxfReadState* state, const FileBuff* buffer, const char* name,
                   const DxfMlineStyle** style) {
  *style = nullptr;
  if (!state->mlineStylesRead) {
    state->mlineStylesRead = 1;
    if (!ReadStyles(state, buffer, &state->mlineStyles)) return 0;
  }
  const DxfMlineStyles* t = state->mlineStyles;
  for (int32_t i = 0; t != nullptr && i < t->count; ++i) {
    if (std::strcmp(t->styles[i].name, name) == 0) {
      *style = &t->styles[i];
      return 1;
    }
  }
  return 1;
}

void ReleaseMlineStyles(DxfReadState* state) {
  DxfFreeLocked(state->mlineStyles);
  state->mlineStyles = nullptr;
}
