// INSERT expansion: the block's entities are read again from the file data, placed by
// the INSERT and by every INSERT around it.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/BlockLookup.h"
#include "reader/DxfReader.h"
#include "reader/EntityGroups.h"

int ReadInsert(DxfReadState* state, FileBuff* buffer, const DxfInsert* outer) {
  DxfInsert insert;
  InitInsert(&insert);
  // The INSERT's own colour and line type, BYBLOCK resolved by the INSERT around it, are
  // what BYBLOCK means for the block's entities.
  DxfEntityAttributes attributes(outer);
  if (!ReadInsertGroups(state, buffer, &insert, &attributes)) return 0;
  insert.byBlockGiven = 1;
  insert.byBlockColour = attributes.colour;
  insert.byBlockLineType = attributes.lineType;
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
  DxfGroup& group = state->group;
  group.code = -1;
  int result = 0;
  for (;;) {
    if (group.code != 0) {
      if (!ReadGroup(state, buffer)) break;
    } else if (std::strcmp(group.value, "ENDBLK") == 0) {
      result = 1;
      break;
    } else {
      int dispatched = 0;
      if (!ReadDxfEntity(state, buffer, &insert, &dispatched)) break;
      if (!dispatched && !ReadGroup(state, buffer)) break;
    }
  }
  LeaveDxfBlock(state);
  buffer->readPos = resume;
  return result;
}
