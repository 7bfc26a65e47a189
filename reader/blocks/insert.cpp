// INSERT expansion: the block's entities are read again for every cell of the INSERT's
// grid (one for a plain INSERT), placed by the cell and by every INSERT around it. The
// block's groups are taken from the file data at its first expansion and from the block
// cache at every later one.
#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockCache.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"
#include "reader/walk/EntityWalk.h"

int ExpandDxfBlock(DxfReadState* state, FileBuff* buffer, int32_t index,
                   const DxfInsert* placement) {
  if (DxfBlockMakesNoRecords(state, index)) return 1;
  if (!EnterDxfBlock(state, index)) return 0;
  const DxfEntityPlace place = state->place;  // the INSERT's, for the walk around it
  PrepareBlockCache(state, buffer, index);
  // The BLOCK entity's own groups come first; none has code 0, so the walk passes over
  // them before it meets the first entity.
  buffer->readPos = static_cast<uint32_t>(state->dxfBlocks[index].entityPos);
  state->group.code = -1;
  DxfReadVisitor visitor{state, buffer, placement};
  const int result = WalkEntities(state, buffer, "ENDBLK", visitor);
  // A failure ends the load here: the kit must stand at the group taken last. After a
  // success the next read through the kit moves it on.
  if (!result) SyncKitWithCache(state, buffer, buffer->groupStart);
  LeaveDxfBlock(state);
  state->place = place;
  return result;
}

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
  insert.layerGiven = attributes.layerGiven;
  insert.layer = attributes.layer;
  const uint32_t resume = buffer->groupStart;  // the group that ended the INSERT

  const int32_t index = insert.block;
  if (index < 0) return DxfFail(kDxfBadFile);
  insert.basePoint = state->dxfBlocks[index].basePoint;
  // Not drawn, or a block that makes no records: nothing to read.
  if (EntityDropped(state) || DxfBlockMakesNoRecords(state, index)) {
    buffer->readPos = resume;
    return 1;
  }

  int result = 1;
  for (int32_t row = 0; result && row < insert.rows; ++row) {
    for (int32_t column = 0; result && column < insert.columns; ++column) {
      DxfInsert cell;
      MakeCellPlacement(&insert, column, row, outer, &cell);
      result = ExpandDxfBlock(state, buffer, index, &cell);
    }
  }
  buffer->readPos = resume;
  return result;
}

int ReadInsertEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  // ReadInsert leaves readPos at the group that ended the INSERT: read it again.
  return ReadInsert(state, buffer, placement) && ReadGroup(state, buffer);
}
