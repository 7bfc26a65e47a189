// LAYER table reader: one DxfLayer record per LAYER entry of the table.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "reader/DxfReader.h"

namespace {

// What a group of code 0 means inside the table.
enum TableMark { kEntryOther, kEntryLayer, kTableEnd, kTableEndPushBack };

// "ENDTAB" ends the table. A table without its ENDTAB ends at the next "TABLE" or at the
// section's "ENDSEC", which the section loop must then see: that group is pushed back.
TableMark MarkOf(const DxfGroup& group) {
  if (std::strcmp(group.value, "LAYER") == 0) return kEntryLayer;
  if (std::strcmp(group.value, "ENDTAB") == 0) return kTableEnd;
  if (std::strcmp(group.value, "TABLE") == 0 || std::strcmp(group.value, "ENDSEC") == 0) {
    return kTableEndPushBack;
  }
  return kEntryOther;
}

// Counts the LAYER entries up to the table's end. The head's group 70 announces a
// count, but writers get it wrong, so the entries themselves size the table.
[[nodiscard]] int CountLayerEntries(DxfReadState* state, FileBuff* buffer, uint32_t* count) {
  *count = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (state->group.code != 0) continue;
    TableMark mark = MarkOf(state->group);
    if (mark == kEntryLayer) {
      ++*count;
    } else if (mark != kEntryOther) {
      return 1;
    }
  }
}

// Fills `layers` (count records) from the entries, reading up to the table's end again.
[[nodiscard]] int FillLayers(DxfReadState* state, FileBuff* buffer, DxfLayer* layers,
                             uint32_t count) {
  const DxfGroup& group = state->group;
  DxfLayer* entry = nullptr;  // the entry being read; null outside a LAYER entry
  uint32_t next = 0;
  for (;;) {
    if (!ReadGroup(state, buffer)) return 0;
    if (group.code == 0) {
      TableMark mark = MarkOf(group);
      if (mark == kTableEnd) return 1;
      if (mark == kTableEndPushBack) {
        buffer->readPos = buffer->groupStart;
        return 1;
      }
      // Both walks stop at the same group, so next < count here; checked all the same.
      entry = (mark == kEntryLayer && next < count) ? &layers[next++] : nullptr;
      continue;
    }
    if (entry == nullptr) continue;
    switch (group.code) {
      case 2:
        // A name longer than the record holds is cut to its 255 characters.
        std::strncpy(entry->name, group.value, kDxfLayerNameSize - 1);
        entry->name[kDxfLayerNameSize - 1] = '\0';
        break;
      case 62: entry->colourNumber = DxfToInt(group.value); break;
      case 70: entry->flags = DxfToInt(group.value); break;
      case 420:
        entry->trueColour = DxfTrueColour(DxfToInt(group.value));
        entry->trueColourGiven = 1;
        break;
      case 6: entry->lineType = GetDxfLineTypeNo(group.value); break;
      default: break;
    }
  }
}

}  // namespace

int ReadLayerTable(DxfReadState* state, FileBuff* buffer) {
  // This table replaces any layer table read before it.
  DxfFreeLocked(state->layers);
  state->layers = nullptr;
  state->layerCount = 0;

  const uint32_t tableStart = buffer->readPos;
  uint32_t count = 0;
  if (!CountLayerEntries(state, buffer, &count)) return 0;
  buffer->readPos = tableStart;

  uint32_t size = 0;
  DxfLayer* layers = nullptr;
  if (count > 0) {
    if (count > static_cast<uint32_t>(INT32_MAX) ||
        !DxfCheckedMul(count, sizeof(DxfLayer), &size)) {
      return DxfFail(kDxfOutOfMemory);
    }
    layers = static_cast<DxfLayer*>(DxfAllocLocked(size));
    if (layers == nullptr) return DxfFail(kDxfOutOfMemory);
  }
  if (!FillLayers(state, buffer, layers, count)) {
    DxfFreeLocked(layers);
    return 0;
  }
  state->layers = layers;
  state->layerCount = static_cast<int32_t>(count);
  return 1;
}
