// The count pass: walks the ENTITIES section ahead, on copies of the state and the file
// buffer, and counts the records that the entities will need, inserted blocks included.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "reader/walk/EntityWalk.h"

int CountOneEntity(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  do {
    if (!ReadGroup(copy, buffer)) return 0;
  } while (copy->group.code != 0);
  *records = 1;
  return 1;
}

int CountEntities(DxfReadState* state, FileBuff buffer, int32_t* count) {
  auto* copy = static_cast<DxfReadState*>(DxfAllocLocked(sizeof(DxfReadState)));
  if (copy == nullptr) return DxfFail(kDxfOutOfMemory);
  std::memcpy(copy, state, sizeof *copy);
  copy->entityCount = 0;
  DxfCountVisitor visitor{copy, &buffer};
  int result = WalkEntities(copy, &buffer, "ENDSEC", visitor);
  if (result) *count = copy->entityCount;
  DxfFreeLocked(copy);
  return result;
}
