// Which entities are drawn: the layer named 0, the count pass's notes of groups 8 and 67,
// and the taking back of a dropped entity's records.
#include <cstring>

#include "plugin/DxfMemory.h"
#include "reader/walk/EntityPlace.h"

void BeginEntityPlaces(DxfReadState* state) {
  state->layerZero = FindDxfLayer(state, "0");
  state->zeroHidden = DxfLayerHidden(state->layerZero);
  state->anyLayerHidden = 0;
  for (int32_t i = 0; i < state->layerCount; ++i) {
    if (DxfLayerHidden(&state->layers[i])) state->anyLayerHidden = 1;
  }
}

void NoteEntityPlaceGroup(DxfReadState* state) {
  const DxfGroup& group = state->group;
  if (group.code == 67) {
    state->place.paperSpace = DxfToInt(group.value) == 1;
  } else if (IsLayerZeroName(group.value)) {
    state->place.hiddenLayer = ZeroHidden(state);
  } else {
    state->place.hiddenLayer = DxfLayerHidden(FindLayer(state));
  }
}

void DropRecords(DxfReadState* state, int32_t first) {
  if (state->entityCount <= first) return;
  DxfLockGuard lock(state->entityRecords == nullptr ? state->entityTable : nullptr);
  auto* table = state->entityRecords != nullptr ? state->entityRecords
                                                : static_cast<unsigned char*>(lock.get());
  if (table == nullptr) return;  // no record was handed out without the table
  for (int32_t i = first; i < state->entityCount; ++i) {
    auto* entity = reinterpret_cast<DxfEntity*>(table + kDxfEntitySize * static_cast<uint32_t>(i));
    DxfFreeLocked(entity->attachData);
    std::memset(entity, 0, sizeof *entity);
  }
  state->entityCount = first;
}
