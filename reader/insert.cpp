// INSERT expansion: the block's entities are read again from the file data, placed by
// the INSERT and by every INSERT around it.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/BlockLookup.h"
#include "reader/DxfReader.h"
#include "reader/EntityWalk.h"

int ReadInsert(DxfReadState* state, FileBuff* buffer, const DxfInsert* outer) {
  DxfInsert insert;
  InitInsert(&insert);
  if (!ReadInsertGroups(state, buffer, &insert)) return 0;
  const uint32_t resume = buffer->groupStart;  // the group that ended the INSERT

  const int32_t index = FindDxfBlock(state, insert.blockName);
  if (index < 0) return DxfFail(kDxfBadFile);
  const DxfBlock& block = state->dxfBlocks[index];
  insert.basePoint = block.basePoint;
  MakePlacement(&insert);
  ComposePlacement(&insert, outer);
  if (!EnterDxfBlock(state, index)) return 0;

  // The BLOCK entity's own groups come first; none has code 0, so the loop passes over
  // them before it meets the first entity.
  buffer->readPos = static_cast<uint32_t>(block.entityPos);
  state->group.code = -1;
  DxfReadVisitor visitor{state, buffer, &insert};
  const int result = WalkEntities(state, buffer, "ENDBLK", visitor);
  LeaveDxfBlock(state);
  buffer->readPos = resume;
  return result;
}

int ReadInsertEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  // ReadInsert leaves readPos at the group that ended the INSERT: read it again.
  return ReadInsert(state, buffer, placement) && ReadGroup(state, buffer);
}
