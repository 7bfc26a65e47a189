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

// Counts the blocks, and the bytes their names may take: every group 2 of the section up
// to the longest name allowed, with its NUL, and a NUL for each block.
[[nodiscard]] int CountBlocks(DxfReadState* state, FileBuff* buffer, uint32_t* count,
                              uint64_t* nameBytes) {
  *count = 0;
  *nameBytes = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (IsMark(state->group, "BLOCK")) {
      ++*count;
      ++*nameBytes;
    }
    if (state->group.code == 2) {
      *nameBytes += strnlen(state->group.value, kDxfMaxBlockName + 1) + 1;
    }
    if (IsMark(state->group, "ENDSEC")) return 1;
  }
}

// Where the names go: bytes after the block records, one name after the other.
struct NameSpace {
  char* next;
  const char* end;
};

// Reads the next block into `block`: from its "0"/"BLOCK" to its "0"/"ENDBLK". The first
// groups 2, 10 and 20 on the way give the name and the base point, the first group 330
// the handle of its block record.
[[nodiscard]] int ReadBlock(DxfReadState* state, FileBuff* buffer, DxfBlock* block,
                            NameSpace* names) {
  const DxfGroup& group = state->group;
  do {
    if (!ReadGroup(state, buffer)) return 0;
  } while (!IsMark(group, "BLOCK"));
  block->entityPos = static_cast<int32_t>(buffer->readPos);
  int nameRead = 0, xRead = 0, yRead = 0, ownerRead = 0;
  // Until a group 2 names it, the block's name is empty. The count gave room for every
  // group 2 of the section and a NUL for each block; reading that runs beyond the section
  // (a block without its ENDBLK) is held to that room.
  if (names->next == names->end) return DxfFail(kDxfCannotGoOn);
  *names->next = '\0';
  block->name = names->next;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (IsMark(group, "ENDBLK")) {
      names->next += std::strlen(block->name) + 1;
      return 1;
    }
    if (group.code == 2 && !nameRead) {
      const size_t length = std::strlen(group.value);
      if (length > kDxfMaxBlockName) return DxfFail(kDxfBadFile);
      if (length + 1 > static_cast<size_t>(names->end - names->next)) {
        return DxfFail(kDxfCannotGoOn);
      }
      std::memcpy(names->next, group.value, length + 1);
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
  uint64_t nameBytes = 0;
  if (!CountBlocks(state, buffer, &count, &nameBytes)) return 0;
  buffer->readPos = sectionStart;
  if (count == 0) return 1;

  // One block holds the records and, after them, their names.
  uint32_t size = 0;
  if (count > static_cast<uint32_t>(INT32_MAX) || !DxfCheckedMul(count, sizeof(DxfBlock), &size) ||
      nameBytes > UINT32_MAX - size) {
    return DxfFail(kDxfOutOfMemory);
  }
  auto* blocks = static_cast<DxfBlock*>(DxfAllocLocked(size + static_cast<uint32_t>(nameBytes)));
  if (blocks == nullptr) return DxfFail(kDxfOutOfMemory);
  char* nameStart = reinterpret_cast<char*>(blocks) + size;
  NameSpace names{nameStart, nameStart + nameBytes};
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadBlock(state, buffer, &blocks[i], &names)) {
      DxfFreeLocked(blocks);
      return 0;
    }
  }
  state->dxfBlocks = blocks;
  state->dxfBlockCount = static_cast<int32_t>(count);
  return 1;
}
