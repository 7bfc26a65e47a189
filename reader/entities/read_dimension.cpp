// DIMENSION: the picture of a dimension is its block (group 2, an anonymous "*D..." block
// that the writing program made), drawn like an INSERT with the identity placement under
// the enclosing one, with the DIMENSION's own colour and line type for BYBLOCK and its
// layer for layer 0. A
// dimension whose block is not there draws nothing: the image cannot draw a dimension from
// its definition points.
#include <cstring>

#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/entities/EntityBlock.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

// Reads the DIMENSION's groups up to the group of code 0 that ends it; the index of the
// block that its group 2 names, or -1 when none has that name. `attributes`, when given,
// takes its colour, line type and layer; without them (the count pass) groups 8, 60, 67 are
// noted.
int ReadDimensionBlock(DxfReadState* state, FileBuff* buffer, DxfEntityAttributes* attributes,
                       int32_t* index) {
  *index = -1;
  do {
    if (!ReadGroup(state, buffer)) return 0;
    if (attributes != nullptr) {
      ApplyAttributeGroup(state, attributes, kWithLineType);
    } else {
      NoteEntityPlace(state);
    }
    if (state->group.code == 2) {
      const int named = strnlen(state->group.value, kDxfMaxBlockName + 1) <= kDxfMaxBlockName;
      *index = named ? FindDxfBlock(state, state->group.value) : -1;
    }
  } while (state->group.code != 0);
  return 1;
}

}  // namespace

int ReadDimension(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntityAttributes attributes(placement);
  int32_t index = -1;
  if (!ReadDimensionBlock(state, buffer, &attributes, &index)) return 0;
  if (index < 0 || EntityDropped(state)) return 1;
  DxfInsert block = *placement;  // where the block goes: where the DIMENSION stands
  TakeEntityByBlock(attributes, &block);
  return ExpandEntityBlock(state, buffer, index, &block);
}

int CountDimension(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  static constexpr DxfEntityNeeds kNeeds{2};  // the block's name
  DxfCountNeeds needs(copy, kNeeds);
  *records = 0;  // the block's records are added by its walk
  int32_t index = -1;
  if (!ReadDimensionBlock(copy, buffer, nullptr, &index)) return 0;
  if (index < 0 || EntityDropped(copy)) return 1;
  return CountEntityBlock(copy, buffer, index);
}
