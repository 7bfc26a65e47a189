// The count pass: walks the ENTITIES section ahead, on copies of the state and the file
// buffer, and counts the records that the entities will need, inserted blocks included.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "reader/walk/EntityPlace.h"
#include "reader/walk/EntityWalk.h"

// The count rules note the entity's own groups 8, 60 and 67 as the reading pass's attribute
// rules apply them: every group up to the next of code 0.
int CountOneEntity(DxfReadState* copy, FileBuff* buffer, int32_t* records) {
  static constexpr DxfEntityNeeds kNeeds{};
  DxfCountNeeds needs(copy, kNeeds);
  do {
    if (!ReadGroup(copy, buffer)) return 0;
    NoteEntityPlace(copy);
  } while (copy->group.code != 0);
  *records = 1;
  return 1;
}

int CountEntities(DxfReadState* state, FileBuff buffer, int32_t* count, DxfCountReading reading) {
  auto* copy = static_cast<DxfReadState*>(DxfAllocLocked(sizeof(DxfReadState)));
  if (copy == nullptr) return DxfFail(kDxfOutOfMemory);
  std::memcpy(copy, state, sizeof *copy);
  copy->entityCount = 0;
  copy->countNeeds = reading == kDxfCountByScan ? &kDxfNamesOnly : nullptr;
  SelectGroupReader(copy);
  copy->scanLastLine = kDxfNoLineScanned;
  copy->group.realKnown = 0;
  copy->expansionGroups = 0;
  copy->walkCorrection = 0;
  copy->recordSlack = 0;
  DxfCountVisitor visitor{copy, &buffer};
  int result = WalkEntities(copy, &buffer, "ENDSEC", visitor);
  // The kit notes the last line it read, which a failed load reports; the reading pass
  // goes on from where the count pass left it.
  SyncKitWithScan(copy, &buffer);
  if (result) {
    *count = copy->entityCount;
    state->recordSlack = copy->recordSlack;
  }
  // The reports of the reading pass go on from where the count pass left them.
  state->groupsToReport = copy->groupsToReport;
  state->groupsReported = copy->groupsReported;
  DxfFreeLocked(copy);
  return result;
}
