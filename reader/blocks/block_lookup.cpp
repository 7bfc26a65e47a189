// The INSERT's groups, the block look-up and the nesting checks shared by both passes.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/geometry/Ocs.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

// Turns an INSERT's groups into a DxfInsert whose block is an index into the state's block table,
// found by name with a linear search. Blocks can also be found by record handle, once DxfHandleOf
// has parsed the digits. An expansion is then bracketed by EnterDxfBlock and LeaveDxfBlock, which
// share the insert stack in the state.
int ReadInsertGroups(DxfReadState* state, FileBuff* buffer, DxfInsert* insert,
                     DxfEntityAttributes* attributes) {
  // A reference, so each ReadGroup below renews what the switch sees.
  const DxfGroup& group = state->group;
  int named = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (attributes != nullptr) {
      ApplyAttributeGroup(state, attributes, kWithLineType);
    } else {
      NoteEntityPlace(state);
    }
    switch (group.code) {
      case 0:
        // Clamped only here, so the last group 70 or 71 given decides.
        if (insert->columns < 1) insert->columns = 1;
        if (insert->rows < 1) insert->rows = 1;
        if (!named) insert->block = FindDxfBlock(state, "");
        return 1;
      case 2:
        if (strnlen(group.value, kDxfMaxBlockName + 1) > kDxfMaxBlockName)
          return DxfFail(kDxfBadFile);
        insert->block = FindDxfBlock(state, group.value);
        // Set even when the look-up gave -1, so an unknown name is not replaced by the default at
        // group 0.
        named = 1;
        break;
      case 8:
        if (strnlen(group.value, kDxfMaxBlockName + 1) > kDxfMaxBlockName)
          return DxfFail(kDxfBadFile);
        break;
      case 10: insert->insertPoint.x = DxfGroupReal(group); break;
      case 20: insert->insertPoint.y = DxfGroupReal(group); break;
      case 41: insert->xScale = DxfGroupReal(group); break;
      case 42: insert->yScale = DxfGroupReal(group); break;
      case 50: insert->rotation = DxfGroupReal(group); break;
      case 30: insert->insertZ = DxfGroupReal(group); break;
      case 70: insert->columns = DxfToInt(group.value); break;
      case 71: insert->rows = DxfToInt(group.value); break;
      case 44: insert->columnSpacing = DxfGroupReal(group); break;
      case 45: insert->rowSpacing = DxfGroupReal(group); break;
      default: ApplyExtrusionGroup(group, &insert->extrusion); break;
    }
  }
}

int32_t FindDxfBlock(const DxfReadState* state, const char* name) {
  if (state->dxfBlocks == nullptr) return -1;
  for (int32_t i = 0; i < state->dxfBlockCount; ++i) {
    if (std::strcmp(state->dxfBlocks[i].name, name) == 0) return i;
  }
  return -1;
}

uint64_t DxfHandleOf(const char* value) {
  while (*value == ' ' || *value == '\t') ++value;
  uint64_t handle = 0;
  // Sixteen digits fill the 64 bits; later ones are ignored. "1F" gives 1, then 1 << 4 | 15 = 31.
  for (int digits = 0; digits < 16; ++digits, ++value) {
    const char c = *value;
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else {
      break;
    }
    handle = handle << 4 | static_cast<uint64_t>(v);
  }
  return handle;
}

int32_t FindDxfBlockByHandle(const DxfReadState* state, uint64_t handle) {
  // DxfHandleOf gives 0 when there are no digits, so 0 must match no block.
  if (state->dxfBlocks == nullptr || handle == 0) return -1;
  for (int32_t i = 0; i < state->dxfBlockCount; ++i) {
    if (state->dxfBlocks[i].recordHandle == handle) return i;
  }
  return -1;
}

int EnterDxfBlock(DxfReadState* state, int32_t index) {
  // The whole stack is searched, which also finds indirect cycles: with A and B on it, entering A
  // again fails at level 0.
  for (int32_t level = 0; level < state->insertDepth; ++level) {
    if (state->insertStack[level] == index) return DxfFail(kDxfBadFile);
  }
  if (state->insertDepth >= kDxfMaxInsertDepth) return DxfFail(kDxfBadFile);
  if (state->insertCount >= kDxfMaxInsertCount) return DxfFail(kDxfBadFile);
  // Changed only after every check, so a refused block needs no LeaveDxfBlock. Leaving does not
  // lower this count: it limits total expansions, not depth.
  ++state->insertCount;
  state->insertStack[state->insertDepth++] = index;
  return 1;
}

void LeaveDxfBlock(DxfReadState* state) {
  if (state->insertDepth > 0) --state->insertDepth;
}
