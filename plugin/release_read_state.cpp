// Frees what a load's state owns, then the state.
#include "plugin/DxfMemory.h"
#include "plugin/DxfPlugin.h"

void ReleaseReadState(DxfReadState* state, int built) {
  if (state == nullptr) return;
  DxfFreeLocked(state->layers);
  DxfFreeLocked(state->dxfBlocks);
  if (state->entityTable != nullptr) {
    if (built == 0) {
      // The builder never ran: the entities' attached blocks are still the table's.
      auto* table = static_cast<unsigned char*>(GlobalLock(state->entityTable));
      if (table != nullptr) {
        for (int32_t i = 0; i < state->entityCount; ++i) {
          auto* entity = reinterpret_cast<DxfEntity*>(table + kDxfEntitySize * static_cast<uint32_t>(i));
          if (entity->attachData != nullptr) {
            DxfFreeLocked(entity->attachData);
            entity->attachSize = 0;
            entity->attachData = nullptr;
          }
        }
        GlobalUnlock(state->entityTable);
      }
    }
    GlobalFree(state->entityTable);
  }
  DxfFreeLocked(state);
}
