// ATTDEF: an attribute definition. Where it stands on its own (not in a block, where it
// only describes the attributes of the block's INSERTs) it is drawn as a TEXT of its tag
// (group 2), as an attribute is drawn; inside a block it makes no record.
#include "reader/entities/TextEntity.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

int ReadAttdef(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  if (state->insertDepth != 0) return ReadEntityGroups(state, buffer, [](const DxfGroup&) {});
  return ReadTextEntity(state, buffer, placement, kDxfAttributeDefinition);
}

int CountAttdef(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // One record at top level (no INSERT is being expanded), none inside a block. Its own
  // groups are those before its embedded object's.
  static constexpr DxfEntityNeeds kNeeds{kDxfEmbeddedObjectCode};
  DxfCountNeeds needs(copy, kNeeds);
  *records = copy->insertDepth == 0 ? 1 : 0;
  int embedded = 0;
  return ReadEntityGroups(copy, buffer, [&](const DxfGroup& group) {
    if (group.code == kDxfEmbeddedObjectCode) embedded = 1;
    if (!embedded) NoteEntityPlace(copy);
  });
}
