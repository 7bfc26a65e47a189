// Count pass of an INSERT: counts the records its block's entities need, nested INSERTs
// and every cell of a MINSERT's grid included, with the same walk and the same checks as
// ReadInsert.
//
// A block is walked once per load: the first walk keeps in the block's record what it
// found (records, expansions, nesting height), and every later INSERT of the block adds
// those and applies the limits to the sums. The outcome is the one a fresh walk would
// give, because a walk depends only on where the block's body starts, and a block that
// was walked whole cannot lead back into a block being expanded (that walk would have
// met the cycle itself). So a drawing that multiplies empty blocks into millions of
// expansions is refused after one walk of each block, not after millions.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/walk/EntityPlace.h"
#include "reader/walk/EntityWalk.h"

namespace {

// Walks the body of block `index` (entered), counting into the copy.
[[nodiscard]] int WalkBlock(DxfReadState* copy, FileBuff* buffer, int32_t index) {
  buffer->readPos = static_cast<uint32_t>(copy->dxfBlocks[index].entityPos);
  copy->group.code = -1;
  DxfCountNeeds names(copy, kDxfNamesOnly);
  DxfCountVisitor visitor{copy, buffer};
  return WalkEntities(copy, buffer, "ENDBLK", visitor);
}

// Adds what an earlier walk of the block found, under the limits a walk would meet.
[[nodiscard]] int AddCountedBlock(DxfReadState* copy, const DxfBlock& block) {
  if (copy->insertDepth + block.height > kDxfMaxInsertDepth ||
      block.expansions > kDxfMaxInsertCount - copy->insertCount ||
      block.records > kDxfMaxRecords - copy->entityCount) {
    return DxfFail(kDxfBadFile);
  }
  copy->insertCount += block.expansions;
  copy->entityCount += block.records;
  return 1;
}

// Adds `cells` more expansions of a block whose walk found what `block` holds: each cell
// is one expansion with the block's own records and expansions.
[[nodiscard]] int AddBlockCells(DxfReadState* copy, const DxfBlock& block, int64_t cells) {
  if (cells > kDxfMaxInsertCount) return DxfFail(kDxfBadFile);  // each cell is one
  const int64_t expansions = cells * (1 + static_cast<int64_t>(block.expansions));
  const int64_t records = cells * static_cast<int64_t>(block.records);
  if (expansions > kDxfMaxInsertCount - copy->insertCount ||
      records > kDxfMaxRecords - copy->entityCount) {
    return DxfFail(kDxfBadFile);
  }
  copy->insertCount += static_cast<int32_t>(expansions);
  copy->entityCount += static_cast<int32_t>(records);
  return 1;
}

// Adds the groups that the reading pass walks for the expansions of a block just counted,
// `scanned` of which were read for its first walk within the walk around it: to the work
// of that walk, or at top level to the load's, under kDxfMaxExpansionGroups. The cells are
// within the limit of expansions, so the product does not overflow.
[[nodiscard]] int AddExpansionGroups(DxfReadState* copy, int64_t groups, int64_t scanned) {
  if (copy->insertDepth > 0) {
    copy->walkCorrection += groups - scanned;
    return 1;
  }
  if (groups > kDxfMaxExpansionGroups - copy->expansionGroups) return DxfFail(kDxfBadFile);
  copy->expansionGroups += groups;
  return 1;
}

}  // namespace

int CountDxfBlock(DxfReadState* copy, FileBuff* buffer, int32_t index, int64_t cells) {
  if (!EnterDxfBlock(copy, index)) return 0;
  const DxfEntityPlace place = copy->place;  // the INSERT's, for the walk around it
  // The block table is shared with the load's state; the count pass alone writes these.
  DxfBlock& block = copy->dxfBlocks[index];
  int64_t scanned = 0;  // groups read here for the block's first walk
  if (block.counted) {
    if (!AddCountedBlock(copy, block)) return 0;
  } else {
    const int32_t records = copy->entityCount;
    const int32_t expansions = copy->insertCount;
    const int64_t groupsBefore = DxfGroupsRead(copy);
    const int64_t outerCorrection = copy->walkCorrection;
    copy->walkCorrection = 0;
    block.height = 0;  // raised by the blocks it inserts, as their walks end
    if (!WalkBlock(copy, buffer, index)) return 0;
    block.records = copy->entityCount - records;
    block.expansions = copy->insertCount - expansions;
    scanned = DxfGroupsRead(copy) - groupsBefore;
    block.groups = block.records > 0 ? scanned + copy->walkCorrection : 0;
    copy->walkCorrection = outerCorrection;
    block.counted = 1;
    if (block.groups > kDxfMaxExpansionGroups) return DxfFail(kDxfBadFile);
  }
  LeaveDxfBlock(copy);
  copy->place = place;
  // The other cells of a MINSERT's grid repeat the first.
  if (cells > 1 && !AddBlockCells(copy, block, cells - 1)) return 0;
  if (!AddExpansionGroups(copy, cells * block.groups, scanned)) return 0;
  if (copy->insertDepth > 0) {
    DxfBlock& parent = copy->dxfBlocks[copy->insertStack[copy->insertDepth - 1]];
    if (parent.height < block.height + 1) parent.height = block.height + 1;
  }
  return 1;
}

int CountInsert(DxfReadState* copy, FileBuff* buffer) {
  DxfInsert insert;
  InitInsert(&insert);
  if (!ReadInsertGroups(copy, buffer, &insert, nullptr)) return 0;
  const uint32_t resume = buffer->groupStart;

  const int32_t index = insert.block;
  if (index < 0) return DxfFail(kDxfBadFile);
  if (EntityDropped(copy)) {  // not drawn: nothing of its block either
    buffer->readPos = resume;
    return 1;
  }
  const int64_t cells = static_cast<int64_t>(insert.columns) * insert.rows;
  if (!CountDxfBlock(copy, buffer, index, cells)) return 0;
  buffer->readPos = resume;
  return 1;
}

int CountInsertEntity(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The block's name, the layer's length, the grid's columns and rows.
  static constexpr DxfEntityNeeds kNeeds{2, 8, 70, 71};
  DxfCountNeeds needs(copy, kNeeds);
  // The block's records were added by its walk; CountInsert leaves readPos at the group
  // that ended the INSERT: read it again.
  *records = 0;
  return CountInsert(copy, buffer) && ReadGroup(copy, buffer);
}
