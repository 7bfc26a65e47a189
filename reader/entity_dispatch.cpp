// The dispatch by entity name that the ENTITIES loop and the block loop of an INSERT
// share, in the reading pass and in the count pass, so that both passes walk the same
// groups and the count matches the records handed out.
#include <cstring>

#include "reader/DxfReader.h"

namespace {

using EntityReader = int (*)(DxfReadState*, FileBuff*, const DxfInsert*);

struct ReaderEntry {
  const char* name;
  EntityReader read;
  int polyline;  // counted up to its SEQEND
};

constexpr ReaderEntry kReaders[] = {
    {"3DFACE", Read3DFace, 0}, {"ARC", ReadArc, 0},           {"CIRCLE", ReadCircle, 0},
    {"LINE", ReadLine, 0},     {"POINT", ReadPoint, 0},       {"POLYLINE", ReadPolyline, 1},
    {"SOLID", ReadSolid, 0},   {"TEXT", ReadText, 0},
};

const ReaderEntry* FindReader(const char* name) {
  for (const ReaderEntry& entry : kReaders) {
    if (std::strcmp(name, entry.name) == 0) return &entry;
  }
  return nullptr;
}

int IsInsert(const char* name) { return std::strcmp(name, "INSERT") == 0; }

}  // namespace

int ReadDxfEntity(DxfReadState* state, FileBuff* buffer, const DxfInsert* placement,
                  int* dispatched) {
  *dispatched = 1;
  const int32_t first = state->entityCount;
  int result;
  if (const ReaderEntry* entry = FindReader(state->group.value)) {
    result = entry->read(state, buffer, placement);
  } else if (IsInsert(state->group.value)) {
    // ReadInsert leaves readPos at the group that ended the INSERT: read it again.
    result = ReadInsert(state, buffer, placement) && ReadGroup(state, buffer);
  } else {
    *dispatched = 0;
    return 1;
  }
  // Checked while the line where reading stopped is the entity's own; what an INSERT
  // expands is checked once, back at the INSERT in the ENTITIES section.
  if (result && state->insertDepth == 0) result = CheckEntitiesFinite(state, first);
  return result;
}

int CountDxfEntity(DxfReadState* copy, FileBuff* buffer, int* dispatched) {
  *dispatched = 1;
  if (const ReaderEntry* entry = FindReader(copy->group.value)) {
    return CountEntity(copy, buffer, entry->polyline);
  }
  if (IsInsert(copy->group.value)) {
    return CountInsertEntities(copy, buffer) && ReadGroup(copy, buffer);
  }
  *dispatched = 0;
  return 1;
}
