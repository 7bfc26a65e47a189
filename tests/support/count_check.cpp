// The differential check of the count pass (CountCheck.h).
#include "tests/support/CountCheck.h"

#include <cstdint>
#include <cstring>

#include "kit/GvzKitHost.h"
#include "kit/KitInternal.h"
#include "plugin/DxfMemory.h"
#include "plugin/DxfPlugin.h"
#include "plugin/GvzCom.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockCache.h"
#include "reader/walk/EntityPlace.h"

namespace {

// What one count pass gave.
struct CountResult {
  int ok = 0;
  int32_t count = 0;
  int32_t slack = 0;  // the table's room for the records of a dropped entity
  int32_t error = 0;
  uint32_t lastPlace = 0;  // where the kit's last line begins, or its last binary group
};

CountResult Count(DxfReadState* state, const FileBuff& buffer, DxfCountReading reading) {
  // Each pass starts from blocks not yet counted.
  for (int32_t i = 0; i < state->dxfBlockCount; ++i) {
    DxfBlock& block = state->dxfBlocks[i];
    block.counted = block.records = block.expansions = block.height = 0;
    block.groups = 0;
  }
  SetErrorStatus(0);
  state->recordSlack = 0;
  CountResult r;
  r.ok = CountEntities(state, buffer, &r.count, reading);
  r.slack = state->recordSlack;
  r.error = GetErrorStatus();
  const auto* track =
      reinterpret_cast<const KitLineTrack*>(static_cast<uintptr_t>(buffer.kitWord5));
  r.lastPlace = state->groupForm != kDxfTextGroups ? track->lastDataOffset : track->lastLineStart;
  return r;
}

std::string Describe(const CountResult& r) {
  return r.ok ? "count " + std::to_string(r.count) + " and room " + std::to_string(r.slack)
              : "error " + std::to_string(r.error) + " at byte " + std::to_string(r.lastPlace);
}

// Both ways of counting, compared; false with the difference in *why.
bool CountsAgree(DxfReadState* state, const FileBuff& buffer, CountResult* scan, std::string* why) {
  const CountResult kit = Count(state, buffer, kDxfCountThroughKit);
  *scan = Count(state, buffer, kDxfCountByScan);
  const bool same =
      kit.ok == scan->ok && (kit.ok ? kit.count == scan->count && kit.slack == scan->slack
                                    : kit.error == scan->error && kit.lastPlace == scan->lastPlace);
  if (!same) *why = "the scan gives " + Describe(*scan) + ", the kit's readers " + Describe(kit);
  return same;
}

// Reads up to the ENTITIES section as the load driver does; false when the load would
// end before it.
bool ReadUpToEntities(DxfReadState* state, FileBuff* buffer) {
  using Reader = int (*)(DxfReadState*, FileBuff*);
  const struct {
    const char* name;
    Reader read;
  } sections[] = {
      {"HEADER", ReadHeaderSection}, {"TABLES", ReadTablesSection}, {"BLOCKS", ReadBlocksSection}};
  state->extMax.x = state->extMax.y = -2147483648.0;
  state->extMin.x = state->extMin.y = 2147483647.0;
  for (const auto& section : sections) {
    if (FindOptionalSection(state, section.name, buffer) && !section.read(state, buffer)) {
      return false;
    }
  }
  return FindSection(state, "ENTITIES", buffer) != 0;
}

bool Check(DxfReadState* state, FileBuff* buffer, std::string* why) {
  if (!ReadUpToEntities(state, buffer)) return true;
  // As the ENTITIES reader counts: the model space, and the paper space when the model
  // space makes no record.
  BeginEntityPlaces(state);
  state->drawPaperSpace = 0;
  CountResult scan;
  if (!CountsAgree(state, *buffer, &scan, why)) return false;
  if (scan.ok && scan.count == 0) {
    state->drawPaperSpace = 1;
    if (!CountsAgree(state, *buffer, &scan, why)) return false;
  }
  if (!scan.ok) return true;
  for (int32_t i = 0; i < state->dxfBlockCount; ++i) state->dxfBlocks[i].counted = 0;
  SetErrorStatus(0);
  const int read = ReadEntitiesSection(state, buffer, 0);
  if (read && state->entityCount != scan.count) {
    *why = "counted " + std::to_string(scan.count) + ", read " + std::to_string(state->entityCount);
    return false;
  }
  if (!read && GetErrorStatus() == 2 && scan.count > 0 &&
      (state->entityCount > scan.count || state->entityCount == state->entityCapacity)) {
    *why = "counted " + std::to_string(scan.count) + ", the reading went on to " +
           std::to_string(state->entityCount);
    return false;
  }
  return true;
}

}  // namespace

bool CountPassAgrees(const char* path, std::string* why) {
  const int32_t handle = DataFileReadOpen(path);
  if (handle == -1) return true;
  bool agrees = true;
  FileBuff buffer;
  std::memset(&buffer, 0, sizeof buffer);
  const int32_t size = DataFileSize(handle);
  if (size > 0 && ReadDataFile(handle, &buffer, size)) {
    auto* state = static_cast<DxfReadState*>(DxfAllocLocked(sizeof(DxfReadState)));
    if (state != nullptr) {
      // In the form the load reads (a binary file without its whole sentinel it reads not
      // at all).
      const bool binary = GetVectFileType(handle) == kVectFileBinaryDxf;
      if (binary) {
        state->groupForm = TellBinaryForm(&buffer);
        SelectGroupReader(state);
      }
      if (!binary || state->groupForm != kDxfTextGroups) agrees = Check(state, &buffer, why);
      ReleaseReadState(state, 0);
    }
  }
  FreeFileBuff(&buffer);
  DataFileClose(handle);
  SetErrorStatus(0);
  return agrees;
}
