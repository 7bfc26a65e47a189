// The count pass: walks the ENTITIES section ahead, on copies of the state and the file
// buffer, and counts the records that the entities will need, inserted blocks included.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "reader/walk/EntityPlace.h"
#include "reader/walk/EntityWalk.h"

namespace {

int IsName(const DxfGroup& group, const char* name) {
  return group.code == 0 && std::strcmp(group.value, name) == 0;
}

}  // namespace

// The count rules note the entity's own groups 8 and 67 as the reading pass's attribute
// rules apply them: every group up to the next of code 0.
int CountOneEntity(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  do {
    if (!ReadGroup(copy, buffer)) return 0;
    NoteEntityPlace(copy);
  } while (copy->group.code != 0);
  *records = 1;
  return 1;
}

int CountUpToSeqend(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  // The entity's own groups are those before its first VERTEX.
  if (!CountOneEntity(copy, buffer, records)) return 0;
  while (!IsName(copy->group, "SEQEND")) {
    if (!ReadGroup(copy, buffer)) return 0;
  }
  return 1;
}

int CountEntities(DxfReadState* state, FileBuff buffer, int32_t* count) {
  auto* copy = static_cast<DxfReadState*>(DxfAllocLocked(sizeof(DxfReadState)));
  if (copy == nullptr) return DxfFail(kDxfOutOfMemory);
  std::memcpy(copy, state, sizeof *copy);
  copy->entityCount = 0;
  copy->recordSlack = 0;
  DxfCountVisitor visitor{copy, &buffer};
  int result = WalkEntities(copy, &buffer, "ENDSEC", visitor);
  if (result) {
    *count = copy->entityCount;
    state->recordSlack = copy->recordSlack;
  }
  DxfFreeLocked(copy);
  return result;
}
