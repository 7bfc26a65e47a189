// The dispatch by entity name that the ENTITIES loop and the block loop of an INSERT
// share, in the reading pass and in the count pass, so that both passes walk the same
// groups and the count matches the records handed out.
#include <cstring>

#include "reader/DxfReader.h"

namespace {

using EntityReader = int (*)(DxfReadState*, FileBuff*, const DxfInsert*);
using EntityCounter = int (*)(DxfReadState*, FileBuff*);

struct ReaderEntry {
  const char* name;
  EntityReader read;
  int polyline;         // counted up to its SEQEND
  EntityCounter count;  // its own count pass; null: one record
};

constexpr ReaderEntry kReaders[] = {
    {"3DFACE", Read3DFace, 0, nullptr},
    {"ARC", ReadArc, 0, nullptr},
    {"CIRCLE", ReadCircle, 0, nullptr},
    {"LINE", ReadLine, 0, nullptr},
    {"POINT", ReadPoint, 0, nullptr},
    {"POLYLINE", ReadPolyline, 1, nullptr},
    {"SOLID", ReadSolid, 0, nullptr},
    {"TEXT", ReadText, 0, nullptr},
    {"ATTRIB", ReadAttrib, 0, CountAttrib},
    {"LEADER", ReadLeader, 0, nullptr},
    {"DIMENSION", ReadDimension, 0, CountDimension},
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
  if (const ReaderEntry* entry = FindReader(state->group.value)) {
    return entry->read(state, buffer, placement);
  }
  if (IsInsert(state->group.value)) {
    // ReadInsert leaves readPos at the group that ended the INSERT: read it again.
    return ReadInsert(state, buffer, placement) && ReadGroup(state, buffer);
  }
  *dispatched = 0;
  return 1;
}

int CountDxfEntity(DxfReadState* copy, FileBuff* buffer, int* dispatched) {
  *dispatched = 1;
  if (const ReaderEntry* entry = FindReader(copy->group.value)) {
    return entry->count ? entry->count(copy, buffer) : CountEntity(copy, buffer, entry->polyline);
  }
  if (IsInsert(copy->group.value)) {
    return CountInsertEntities(copy, buffer) && ReadGroup(copy, buffer);
  }
  *dispatched = 0;
  return 1;
}
