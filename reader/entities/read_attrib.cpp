// ATTRIB: the value of an attribute that follows an INSERT (66 = 1) up to its SEQEND,
// drawn as a TEXT where it stands: its points are already in the space that holds the
// INSERT. An invisible one (flag 1 of group 70) gives no record, in either pass.
#include "reader/entities/TextEntity.h"
#include "reader/groups/EntityGroups.h"
#include "reader/walk/EntityPlace.h"

namespace {

constexpr int32_t kInvisible = 1;

// Reads the ATTRIB's groups up to the next group of code 0 and tells whether it is
// visible (in the count pass, noting its groups 8, 60 and 67 as well). Its embedded object's
// groups (from 101 on) are not its own.
int ReadAttribVisibility(DxfReadState* state, FileBuff* buffer, int notePlace, int* visible) {
  int32_t flags = 0;
  int embedded = 0;
  if (!ReadEntityGroups(state, buffer, [&](const DxfGroup& group) {
        if (group.code == kDxfEmbeddedObjectCode) embedded = 1;
        if (embedded) return;
        if (group.code == 70) flags = DxfToInt(group.value);
        if (notePlace) NoteEntityPlace(state);
      })) {
    return 0;
  }
  *visible = (flags & kInvisible) == 0;
  return 1;
}

}  // namespace

int ReadAttrib(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement) {
  const uint32_t start = buffer->readPos;  // the first group after "0"/"ATTRIB"
  int visible = 0;
  if (!ReadAttribVisibility(state, buffer, 0, &visible)) return 0;
  if (!visible) return 1;
  buffer->readPos = start;
  return ReadTextEntity(state, buffer, placement, kDxfAttribute);
}

int CountAttrib(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  static constexpr DxfEntityNeeds kNeeds{70, 101};  // the flags, until an embedded object
  DxfCountNeeds needs(copy, kNeeds);
  int visible = 0;
  if (!ReadAttribVisibility(copy, buffer, 1, &visible)) return 0;
  *records = visible;
  return 1;
}
