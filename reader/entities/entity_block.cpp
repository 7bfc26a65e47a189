/*
 * Runs a block in the middle of reading an entity, either storing its records or only counting
 * them, then reads the interrupted group again so that the caller goes on where it stood.
 */
#include "reader/entities/EntityBlock.h"

#include "reader/blocks/BlockLookup.h"
#include "reader/groups/EntityGroups.h"

void TakeEntityByBlock(const DxfEntityAttributes& attributes, DxfInsert* insert) {
  insert->byBlockGiven = 1;
  insert->byBlockColour = attributes.colour;
  insert->byBlockLineType = attributes.lineType;
  insert->layerGiven = attributes.layerGiven;
  insert->layer = attributes.layer;
}

int ExpandEntityBlock(DxfReadState* state, FileBuff* buffer, int32_t index,
                      const DxfInsert* placement) {
  // Expansion moves the read position, so the current group's start is kept beforehand.
  const uint32_t resume = buffer->groupStart;
  if (!ExpandDxfBlock(state, buffer, index, placement)) return 0;
  buffer->readPos = resume;
  return ReadGroup(state, buffer);
}

int CountEntityBlock(DxfReadState* copy, FileBuff* buffer, int32_t index) {
  const uint32_t resume = buffer->groupStart;
  if (!CountDxfBlock(copy, buffer, index, 1)) return 0;
  buffer->readPos = resume;
  return ReadGroup(copy, buffer);
}
