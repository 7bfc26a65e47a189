// What both passes of the ENTITIES reader share when they expand an INSERT: the INSERT's
// own groups, the block look-up, and the nesting checks, so that the count pass and the
// reading pass accept and refuse exactly the same drawings.
#pragma once

#include <cstdint>

#include "plugin/DxfRecords.h"
#include "reader/DxfReader.h"

struct DxfEntityAttributes;

// Reads the INSERT's groups up to the group of code 0 that ends it, into `insert` (set
// up with InitInsert by the caller): group 2 the block (the index of the block it names,
// the last one given; without one the block of the empty name), 10, 20 and 30 the insertion
// point, 41 and 42 the scales, 50 the rotation, 210, 220 and 230 the extrusion, 70 and 71
// the column and row counts (a count below 1 taken as 1), 44 and 45 their spacings. A
// block or layer name (group 8) of more than 255 characters fails with error 6. On entry
// the "0"/"INSERT" group is current. `attributes`, when given, takes the INSERT's colour,
// line type and layer (groups 62, 6, 8, 60, 67); without them (the count pass) 8, 60, 67
// are noted (NoteEntityPlace). Either way state->place tells afterwards whether the INSERT
// is drawn.
[[nodiscard]] int ReadInsertGroups(DxfReadState* state, FileBuff* buffer, DxfInsert* insert,
                                   DxfEntityAttributes* attributes);

// The index of the first block named exactly `name`, or -1.
int32_t FindDxfBlock(const DxfReadState* state, const char* name);

// The number that a handle's hexadecimal digits give (after leading blanks); 0 for none.
uint64_t DxfHandleOf(const char* value);

// The index of the first block whose block record has the handle `handle` (not 0), or -1.
int32_t FindDxfBlockByHandle(const DxfReadState* state, uint64_t handle);

// Enters block `index` for one expansion: fails with error 6 when the block is already
// being expanded (it inserts itself), when 64 expansions are already nested, or when this
// pass has expanded 1280000 INSERTs. On success the block is on the state's insert stack
// until LeaveDxfBlock.
[[nodiscard]] int EnterDxfBlock(DxfReadState* state, int32_t index);
void LeaveDxfBlock(DxfReadState* state);

// The placement of the cell in `column` and `row` (from 0) of an INSERT whose groups were
// read: its own placement (MakePlacement) moved by column x columnSpacing and row x
// rowSpacing along its turned, unscaled axes, then its plane (the OCS of its extrusion at
// its z), then `outer`. For cell (0, 0) of an INSERT with the default extrusion, exactly
// MakePlacement then ComposePlacement with `outer`.
void MakeCellPlacement(const DxfInsert* insert, int32_t column, int32_t row, const DxfInsert* outer,
                       DxfInsert* cell);

// Whether every expansion of block `index` makes no record, as the count pass found: the
// reading pass passes over them.
inline int DxfBlockMakesNoRecords(const DxfReadState* state, int32_t index) {
  const DxfBlock& block = state->dxfBlocks[index];
  return block.counted && block.records == 0;
}

// Reads the entities of block `index` once under `placement` (entered and left as one
// expansion). Afterwards the block's ENDBLK is current and readPos is past it; a block
// that makes no records is not read (DxfBlockMakesNoRecords), and readPos stays.
[[nodiscard]] int ExpandDxfBlock(DxfReadState* state, FileBuff* buffer, int32_t index,
                                 const DxfInsert* placement);

// The count pass of `cells` expansions of block `index` (a MINSERT's grid; 1 otherwise):
// its records and nested expansions added to the copy, under the limits of ExpandDxfBlock.
[[nodiscard]] int CountDxfBlock(DxfReadState* copy, FileBuff* buffer, int32_t index, int64_t cells);
