// The one walk over a run of entities: the ENTITIES section up to its ENDSEC and a block's
// body up to its ENDBLK, in the reading pass and in the count pass alike, so that both
// passes walk the same groups. What is done with each entity is the visitor's:
//   int Entity(const DxfNameRow& row)  the entity named by a row of the table is current;
//                                       1, or 0 after an error code was set
// A name without a row (another entity, a SEQEND, an ENDBLK in the ENTITIES section) is
// an entity of the row UnreadDxfName: passed over with its groups, or drawn from its proxy
// graphics when it carries them.
#pragma once

#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"
#include "reader/walk/EntityPlace.h"

template <typename Visitor>
[[nodiscard]] int WalkEntities(DxfReadState* state, FileBuff* buffer, const char* endName,
                               Visitor& visitor) {
  const DxfGroup& group = state->group;
  for (;;) {
    if (group.code != 0) {
      if (!ReadGroup(state, buffer)) return 0;
    } else if (std::strcmp(group.value, endName) == 0) {
      return 1;
    } else if (const DxfNameRow* row = FindDxfName(group.value)) {
      if (!visitor.Entity(*row)) return 0;
    } else if (!visitor.Entity(UnreadDxfName())) {
      return 0;
    }
  }
}

// The reading pass: each entity by its row's reader, placed by `placement`; the records
// of an entity that is not drawn are taken back, and the extents put back as they were.
struct DxfReadVisitor {
  DxfReadState* state;
  FileBuff* buffer;
  const DxfInsert* placement;
  int Entity(const DxfNameRow& row) {
    const int32_t first = state->entityCount;
    StartEntityPlace(state);
    // Only an entity that makes records takes the extents with it; the count pass found
    // none among those dropped when it left no room for them.
    if (state->recordSlack != 0) {
      const DxfExtentsMark extents = MarkExtents(state);
      if (!row.read(state, buffer, placement)) return 0;
      if (EntityDropped(state)) {
        DropRecords(state, first);
        RestoreExtents(state, extents);
        return 1;
      }
    } else if (!row.read(state, buffer, placement)) {
      return 0;
    }
    // Checked while the line where reading stopped is the entity's own; what an INSERT
    // expands is checked once, back at the INSERT in the ENTITIES section.
    return state->insertDepth != 0 || CheckEntitiesFinite(state, first);
  }
};

// The count pass: each entity's records by its row's count rule, added to the copy's
// entityCount under the limit of one load, unless the entity is not drawn. The count rule
// notes the entity's groups 8, 60 and 67 (NoteEntityPlace); one that expands a block (INSERT,
// DIMENSION) decides itself, before it walks the block.
struct DxfCountVisitor {
  DxfReadState* copy;
  FileBuff* buffer;
  int Entity(const DxfNameRow& row) {
    int32_t records = 0;
    StartEntityPlace(copy);
    DxfCountNeeds everything(copy, kDxfEveryCode);  // until the rule says what it needs
    if (!row.count(copy, buffer, &records)) return 0;
    if (EntityDropped(copy)) {
      // The reading pass makes its records before it drops them. A block's entities are
      // all walked by its first expansion, and hidden alike in every other.
      if (records > kDxfMaxRecords) return DxfFail(kDxfBadFile);
      if (records > copy->recordSlack) copy->recordSlack = records;
      return 1;
    }
    if (records > kDxfMaxRecords - copy->entityCount) return DxfFail(kDxfBadFile);
    copy->entityCount += records;
    return 1;
  }
};
