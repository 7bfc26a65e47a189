// The ENTITIES section: counted first, then read into an entity table allocated once at
// its final size, each entity by its reader, with progress over 0 to 50.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"

namespace {
constexpr int32_t kFirstPercent = 0;
constexpr int32_t kLastPercent = 50;
}  // namespace

int ReadEntitiesSection(DxfReadState* state, FileBuff* buffer, uint32_t progress) {
  DxfInsert identity;
  InitInsert(&identity);
  state->entityCount = 0;

  int32_t n = 0;
  if (!CountEntities(state, *buffer, &n)) return 0;
  if (n == 0) return 1;  // nothing to read: no table

  state->entityCapacity = n;
  uint32_t size = 0;
  if (!DxfCheckedMul(static_cast<uint32_t>(n), kDxfEntitySize, &size)) {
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

  for (;;) {
    if (state->group.code != 0) {
      if (!ReadGroup(state, buffer)) return 0;
    } else if (std::strcmp(state->group.value, "ENDSEC") == 0) {
      return 1;
    } else {
      // Names the reader does not read (other entities, a SEQEND, an ENDBLK) are passed
      // over with their groups.
      int dispatched = 0;
      if (!ReadDxfEntity(state, buffer, &identity, &dispatched)) return 0;
      if (!dispatched && !ReadGroup(state, buffer)) return 0;
    }
    if (!PercentProgress(state->entityCount, n, kFirstPercent, kLastPercent, progress)) {
      return DxfFail(kDxfStopped);
    }
  }
}
