// Which entities are drawn: the layer named 0, the count pass's notes of groups 8, 60, 67,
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
  } else if (group.code == 60) {
    state->place.invisible = DxfToInt(group.value) == 1;
  } else if (IsLayerZeroName(group.value)) {
    state->place.hiddenLayer = ZeroHidden(state);
  } else {
    state->place.hiddenLayer = DxfLayerHidden(FindLayer(state));
  }
}

void DropRecords(DxfReadState* state, int32_t first) {
  // A load's records stay locked from the table's making to its release.
  unsigned char* table = state->entityRecords;
  for (int32_t i = first; table != nullptr && i < state->entityCount; ++i) {
    auto* entity = reinterpret_cast<DxfEntity*>(table + kDxfEntitySize * static_cast<uint32_t>(i));
    DxfFreeLocked(entity->attachData);
    std::memset(entity, 0, sizeof *entity);
  }
  if (state->entityCount > first) state->entityCount = first;
}
