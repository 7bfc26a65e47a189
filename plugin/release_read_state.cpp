// Frees what a load's state owns, then the state.
#include "plugin/DxfMemory.h"
#include "plugin/DxfPlugin.h"
#include "reader/blocks/BlockCache.h"
#include "reader/entities/MlineStyles.h"

void ReleaseReadState(DxfReadState* state, int built) {
  if (state == nullptr) return;
  DxfFreeLocked(state->layers);
  DxfFreeLocked(state->dxfBlocks);
  DxfFreeLocked(state->dimStyles);
  ReleaseBlockCache(state);
  ReleaseMlineStyles(state);
  if (state->entityTable != nullptr) {
    // The records stay locked from the table's making to here, so this walk cannot be
    // refused a lock and leak the attached blocks.
    bool pinned = state->entityRecords != nullptr;
    unsigned char* table =
        pinned ? state->entityRecords : static_cast<unsigned char*>(GlobalLock(state->entityTable));
    if (built == 0 && table != nullptr) {
      // The builder did not take them: the entities' attached blocks are still the table's.
      for (int32_t i = 0; i < state->entityCount; ++i) {
        auto* entity =
            reinterpret_cast<DxfEntity*>(table + kDxfEntitySize * static_cast<uint32_t>(i));
        if (entity->attachData != nullptr) {
          DxfFreeLocked(entity->attachData);
          entity->attachSize = 0;
          entity->attachData = nullptr;
        }
      }
    }
    if (table != nullptr) GlobalUnlock(state->entityTable);
    GlobalFree(state->entityTable);
  }
  DxfFreeLocked(state);
}
