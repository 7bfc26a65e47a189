// Where an INSERT puts its block: one cell of its grid (a MINSERT has columns x rows of
// them, a plain INSERT one), in the INSERT's own plane, under the enclosing placement.
#include "reader/DxfReader.h"
#include "reader/blocks/BlockLookup.h"
#include "reader/geometry/Ocs.h"

void MakeCellPlacement(const DxfInsert* insert, int32_t column, int32_t row, const DxfInsert* outer,
                       DxfInsert* cell) {
  *cell = *insert;
  if (column != 0 || row != 0) {
    // The grid turns with the INSERT but is not scaled by it.
    DxfInsert turn;
    InitInsert(&turn);
    turn.rotation = insert->rotation;
    MakePlacement(&turn);
    const double dx = column * insert->columnSpacing;
    const double dy = row * insert->rowSpacing;
    cell->insertPoint.x += turn.place.xx * dx + turn.place.xy * dy;
    cell->insertPoint.y += turn.place.yx * dx + turn.place.yy * dy;
  }
  MakePlacement(cell);
  DxfOcs ocs;
  if (MakeDxfOcs(insert->extrusion, &ocs)) {
    DxfInsert plane;
    MakeOcsPlacement(ocs, insert->insertZ, outer, &plane);
    ComposePlacement(cell, &plane);
  } else {
    ComposePlacement(cell, outer);
  }
}
