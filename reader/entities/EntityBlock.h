// The block that an entity draws in its place (a DIMENSION's, an ACAD_TABLE's, a
// MULTILEADER's block content), once the entity's groups are read.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

struct DxfEntityAttributes;

// Makes `insert` give the block's BYBLOCK colour and line type and its layer 0 those of
// the entity.
void TakeEntityByBlock(const DxfEntityAttributes& attributes, DxfInsert* insert);

// Reads (counts, in the count pass) the entities of block `index` once under `placement`,
// as ExpandDxfBlock (CountDxfBlock) does; afterwards the group that ended the entity is
// current again, as it was before.
[[nodiscard]] int ExpandEntityBlock(DxfReadState* state, FileBuff* buffer, int32_t index,
                                    const DxfInsert* placement);
[[nodiscard]] int CountEntityBlock(DxfReadState* copy, FileBuff* buffer, int32_t index);
