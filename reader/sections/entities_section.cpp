// The ENTITIES section: counted first, then read into an entity table allocated once at
// its final size, each entity by its reader, with progress over 0 to 50 every few
// thousand groups of both passes.
#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"
#include "reader/walk/EntityPlace.h"
#include "reader/walk/EntityWalk.h"

namespace {

// Reads the section with progress reports on; they end with it.
int ReadReporting(DxfReadState* state, FileBuff* buffer) {
  DxfInsert identity;
  InitInsert(&identity);
  state->entityCount = 0;

  BeginEntityPlaces(state);
  state->drawPaperSpace = 0;
  int32_t n = 0;
  if (!CountEntities(state, *buffer, &n)) return 0;
  if (n == 0) {
    // A drawing whose model space makes no record is drawn from its paper space, a sheet.
    state->drawPaperSpace = 1;
    if (!CountEntities(state, *buffer, &n)) return 0;
  }
  if (n == 0) return 1;  // nothing to read: no table

  // Room for the records of an entity that is read and then dropped, beyond the count.
  const int32_t capacity = n + state->recordSlack;
  state->entityCapacity = capacity;
  uint32_t size = 0;
  if (!DxfCheckedMul(static_cast<uint32_t>(capacity), kDxfEntitySize, &size)) {
    return DxfFail(kDxfOutOfMemory);
  }
  state->entityTable = GlobalAlloc(kDxfMemFlags, size);
  if (state->entityTable == nullptr) return DxfFail(kDxfOutOfMemory);
  state->entityRecords = static_cast<unsigned char*>(GlobalLock(state->entityTable));
  if (state->entityRecords == nullptr) {
    GlobalFree(state->entityTable);
    state->entityTable = nullptr;
    return DxfFail(kDxfOutOfMemory);
  }

  DxfReadVisitor visitor{state, buffer, &identity};
  if (!WalkEntities(state, buffer, "ENDSEC", visitor)) return 0;
  if (state->entityCount > n) return DxfFail(kDxfCannotGoOn);  // the passes disagree
  SettleExtents(state);
  CutInfiniteLines(state);
  return 1;
}

}  // namespace

int ReadEntitiesSection(DxfReadState* state, FileBuff* buffer, uint32_t progress) {
  state->progress = progress;
  state->groupsToReport = kDxfGroupsPerReport;
  state->groupsReported = 0;
  state->reporting = 1;
  const int result = ReadReporting(state, buffer);
  state->reporting = 0;
  return result;
}
