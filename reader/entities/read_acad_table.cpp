// ACAD_TABLE: the picture of a table is its block (group 2, an anonymous "*T..." block
// that the writing program made of the cells' lines and texts), placed as an INSERT of it
// at the table's insertion point (10, 20, 30) along its direction (11, 21), with the
// table's own colour and line type for BYBLOCK. A table whose block is not there draws
// nothing. The groups of the table's cells follow its AcDbTable subclass marker, where
// codes 2 and 10 say other things.
#include <cmath>
#include <cstring>

#include "platform/PortableMaths.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/entities/EntityBlock.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

struct TableGroups {
  int32_t block = -1;  // the block its first group 2 names, when the table has it
  int named = 0;
  Pnt3d insert = {0.0, 0.0, 0.0};
  Pnt3d direction = {1.0, 0.0, 0.0};
};

// Reads the table's groups up to the group of code 0 that ends it; `attributes`, when
// given, takes its colour, line type and layer; without them (the count pass) groups 8, 60
// and 67 are noted.
int ReadTableGroups(DxfReadState* state, FileBuff* buffer, DxfEntityAttributes* attributes,
                    TableGroups* t) {
  int cells = 0;  // after the AcDbTable marker
  return ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
    if (attributes == nullptr) {
      NoteEntityPlace(state);
    } else if (ApplyAttributeGroup(state, attributes, kWithLineType)) {
      return;
    }
    if (group.code == 100 && std::strcmp(group.value, "AcDbTable") == 0) cells = 1;
    if (!cells) {
      if (group.code == 2 && !t->named) {
        t->named = strnlen(group.value, kDxfMaxBlockName + 1) <= kDxfMaxBlockName;
        if (t->named) t->block = FindDxfBlock(state, group.value);
      }
      ApplyPointGroup(group, &t->insert, 1, kPointsXYZ);
    } else if (group.code == 11) {
      t->direction.x = DxfGroupReal(group);
    } else if (group.code == 21) {
      t->direction.y = DxfGroupReal(group);
    }
  });
}

}  // namespace

int ReadAcadTable(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  DxfEntityAttributes attributes(placement);
  TableGroups t;
  if (!ReadTableGroups(state, buffer, &attributes, &t)) return 0;
  const int32_t index = t.block;
  if (index < 0 || EntityDropped(state)) return 1;

  DxfInsert insert;
  InitInsert(&insert);
  insert.insertPoint = Pnt2d{t.insert.x, t.insert.y};
  insert.insertZ = t.insert.z;
  insert.basePoint = state->dxfBlocks[index].basePoint;
  const double dx = t.direction.x;
  const double dy = t.direction.y;
  if (std::isfinite(dx) && std::isfinite(dy) && (dy != 0.0 || dx < 0.0)) {
    insert.rotation = GvzAtan2Degrees(dy, dx);
  }
  TakeEntityByBlock(attributes, &insert);
  DxfInsert cell;
  MakeCellPlacement(&insert, 0, 0, placement, &cell);
  return ExpandEntityBlock(state, buffer, index, &cell);
}

int CountAcadTable(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  static constexpr DxfEntityNeeds kNeeds{2, 100};  // the block's name, the table's marker
  DxfCountNeeds needs(copy, kNeeds);
  *records = 0;  // the block's records are added by its walk
  TableGroups t;
  if (!ReadTableGroups(copy, buffer, nullptr, &t)) return 0;
  const int32_t index = t.block;
  if (index < 0 || EntityDropped(copy)) return 1;
  return CountEntityBlock(copy, buffer, index);
}
