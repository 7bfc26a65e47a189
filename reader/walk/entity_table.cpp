// The entity table: handing out records, empty payloads.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

DxfEntity* NewEntity(DxfReadState* state) {
  if (state->entityCount >= state->entityCapacity) {
    SetErrorStatus(kDxfCannotGoOn);  // the count pass and the readers disagree
    return nullptr;
  }
  if (state->entityTable == nullptr) {
    SetErrorStatus(kDxfOutOfMemory);
    return nullptr;
  }
  auto* table = static_cast<unsigned char*>(GlobalLock(state->entityTable));
  if (table == nullptr) {
    SetErrorStatus(kDxfOutOfMemory);
    return nullptr;
  }
  // The caller unlocks the table once when it is done with the record.
  uint32_t index = static_cast<uint32_t>(state->entityCount++);
  return reinterpret_cast<DxfEntity*>(table + kDxfEntitySize * index);
}

void Init3DFace(Dxf3DFacePayload* payload) { std::memset(payload, 0, sizeof *payload); }
void InitArc(DxfArcPayload* payload) { std::memset(payload, 0, sizeof *payload); }
void InitCircle(DxfCirclePayload* payload) { std::memset(payload, 0, sizeof *payload); }
void InitLine(DxfLinePayload* payload) { std::memset(payload, 0, sizeof *payload); }
void InitPoint(DxfPointPayload* payload) { std::memset(payload, 0, sizeof *payload); }
void InitSolid(DxfSolidPayload* payload) { std::memset(payload, 0, sizeof *payload); }
