// BLOCKS section reader: the block table, one DxfBlock per BLOCK with its name, base point
// and the position of its body in the file data.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"

namespace {

int IsMark(const DxfGroup& group, const char* value) {
  return group.code == 0 && std::strcmp(group.value, value) == 0;
}

[[nodiscard]] int CountBlocks(DxfReadState* state, FileBuff* buffer, uint32_t* count) {
  *count = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (IsMark(state->group, "BLOCK")) ++*count;
    if (IsMark(state->group, "ENDSEC")) return 1;
  }
}

// Reads the next block into `block`: from its "0"/"BLOCK" to its "0"/"ENDBLK". The first
// groups 2, 10 and 20 on the way give the name and the base point, the first group 330
// the handle of its block record.
[[nodiscard]] int ReadBlock(DxfReadState* state, FileBuff* buffer, DxfBlock* block) {
  const DxfGroup& group = state->group;
  do {
    if (!ReadGroup(state, buffer)) return 0;
  } while (!IsMark(group, "BLOCK"));
  block->entityPos = static_cast<int32_t>(buffer->readPos);
  int nameRead = 0, xRead = 0, yRead = 0, ownerRead = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (IsMark(group, "ENDBLK")) return 1;
    if (group.code == 2 && !nameRead) {
      if (std::strlen(group.value) > kDxfMaxBlockName) return DxfFail(kDxfBadFile);
      std::strcpy(block->name, group.value);
      nameRead = 1;
    } else if (group.code == 10 && !xRead) {
      block->basePoint.x = DxfGroupReal(group);
      xRead = 1;
    } else if (group.code == 20 && !yRead) {
      block->basePoint.y = DxfGroupReal(group);
      yRead = 1;
    } else if (group.code == 330 && !ownerRead) {
      block->recordHandle = DxfHandleOf(group.value);
      ownerRead = 1;
    }
  }
}

}  // namespace

int ReadBlocksSection(DxfReadState* state, FileBuff* buffer) {
  const uint32_t sectionStart = buffer->readPos;
  uint32_t count = 0;
  if (!CountBlocks(state, buffer, &count)) return 0;
  buffer->readPos = sectionStart;
  if (count == 0) return 1;

  uint32_t size = 0;
  if (count > static_cast<uint32_t>(INT32_MAX) || !DxfCheckedMul(count, sizeof(DxfBlock), &size)) {
    return DxfFail(kDxfOutOfMemory);
  }
  auto* blocks = static_cast<DxfBlock*>(DxfAllocLocked(size));
  if (blocks == nullptr) return DxfFail(kDxfOutOfMemory);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadBlock(state, buffer, &blocks[i])) {
      DxfFreeLocked(blocks);
      return 0;
    }
  }
  state->dxfBlocks = blocks;
  state->dxfBlockCount = static_cast<int32_t>(count);
  return 1;
}
