// Reads one group (a code line and a value line, or a binary group) into the state.
#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockCache.h"

namespace {

constexpr int32_t kDxfCommentCode = 999;

// ReadGroup while the load has a block cache: within an expansion the block's groups come
// from the cache when it holds them, and the kit is kept where it would stand had it read
// them.
[[nodiscard]] int ReadGroupWithCache(DxfReadState* state, FileBuff* buffer) {
  DxfGroup& group = state->group;
  DxfBlockCache* cache = state->blockCache;
  do {
    if (state->insertDepth > 0 && ReplayCachedGroup(state, buffer)) continue;
    const uint32_t previous = buffer->groupStart;
    buffer->groupStart = buffer->readPos;
    group.realKnown = 0;  // only a replayed group comes with its real
    if (state->groupForm != kDxfTextGroups) {
      if (!BinaryDataLeft(*buffer)) {
        SyncKitWithCache(state, buffer, previous);
        return DxfFail(kDxfCannotGoOn);
      }
      cache->kitBehind = 0;  // the read notes its group, whole or not
      const int32_t error = TakeBinaryGroup(state->groupForm, buffer, &group);
      if (error != kDxfOk) return DxfFail(error);
      continue;
    }
    if (!GetNumberToRtn(buffer, &group.code)) {
      // The data ended: the kit's last line must be that of the group taken before, which
      // it may not have read when that group was replayed.
      SyncKitWithCache(state, buffer, previous);
      return DxfFail(kDxfCannotGoOn);
    }
    cache->kitBehind = 0;
    if (!GetStringToRtn(buffer, group.value, kDxfValueSize)) return DxfFail(kDxfCannotGoOn);
  } while (group.code == kDxfCommentCode);
  return CountGroupForProgress(state);
}

// ReadGroup of a binary file without a block cache.
[[nodiscard]] int ReadBinaryGroup(DxfReadState* state, FileBuff* buffer) {
  do {
    buffer->groupStart = buffer->readPos;
    const int32_t error = TakeBinaryGroup(state->groupForm, buffer, &state->group);
    if (error != kDxfOk) return DxfFail(error);
  } while (state->group.code == kDxfCommentCode);
  return CountGroupForProgress(state);
}

}  // namespace

// Out of line: the replay in ReadGroup then makes no library call of its own.
[[gnu::noinline]] int ReportReadProgress(DxfReadState* state) {
  state->groupsReported += kDxfGroupsPerReport - state->groupsToReport;
  state->groupsToReport = kDxfGroupsPerReport;
  if (!state->reporting) return 1;
  // The count pass reports 0 % (it cannot know the records yet), the reading pass the
  // records made so far of those counted (the table's room beyond them is not).
  const int32_t counted = state->entityCapacity - state->recordSlack;
  const int32_t total = counted > 0 ? counted : 1;
  const int32_t current = counted > 0 ? state->entityCount : 0;
  if (!PercentProgress(current, total, kDxfReadFirstPercent, kDxfReadLastPercent,
                       state->progress)) {
    return DxfFail(kDxfStopped);
  }
  return 1;
}

void SelectGroupReader(DxfReadState* state) {
  const int binary = state->groupForm != kDxfTextGroups;
  if (state->countNeeds != nullptr) {
    state->groupReader = binary ? ScanBinaryGroup : ScanGroup;
  } else if (state->blockCache != nullptr) {
    state->groupReader = ReadGroupWithCache;
  } else {
    state->groupReader = binary ? ReadBinaryGroup : nullptr;
  }
  state->replaysCache = state->groupReader == ReadGroupWithCache;
}

namespace {

// ReadGroup of text lines straight from the file data.
[[gnu::noinline]] int ReadPlainGroup(DxfReadState* state, FileBuff* buffer) {
  DxfGroup& group = state->group;
  // Comments may stand anywhere; they are passed over, so that a comment between a
  // "0"/"SECTION" and its name group cannot hide the section.
  do {
    buffer->groupStart = buffer->readPos;
    if (!GetNumberToRtn(buffer, &group.code)) return DxfFail(kDxfCannotGoOn);
    if (!GetStringToRtn(buffer, group.value, kDxfValueSize)) return DxfFail(kDxfCannotGoOn);
  } while (group.code == kDxfCommentCode);
  return CountGroupForProgress(state);
}

// ReadGroup within an expansion while there is a block cache: most groups of a load with
// many INSERTs are replayed, the usual one here without a further call (a long value, a
// comment or a group the cache does not hold go on in the reader).
[[gnu::noinline]] int ReadGroupInExpansion(DxfReadState* state, FileBuff* buffer) {
  if (ReplayCachedGroup(state, buffer, true)) return CountGroupForProgress(state);
  return state->groupReader(state, buffer);
}

}  // namespace

int ReadGroup(DxfReadState* state, FileBuff* buffer) {
  // Tests and a jump, so that no reading pays for the registers of another: the plain
  // reading of text lines, the replay of a cached group, or the reading chosen once.
  if (state->groupReader == nullptr) return ReadPlainGroup(state, buffer);
  if (state->replaysCache && state->insertDepth > 0) return ReadGroupInExpansion(state, buffer);
  return state->groupReader(state, buffer);
}
