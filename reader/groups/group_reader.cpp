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
  return 1;
}

// ReadGroup of a binary file without a block cache.
[[nodiscard]] int ReadBinaryGroup(DxfReadState* state, FileBuff* buffer) {
  do {
    buffer->groupStart = buffer->readPos;
    const int32_t error = TakeBinaryGroup(state->groupForm, buffer, &state->group);
    if (error != kDxfOk) return DxfFail(error);
  } while (state->group.code == kDxfCommentCode);
  return 1;
}

}  // namespace

void SelectGroupReader(DxfReadState* state) {
  if (state->blockCache != nullptr) {
    state->groupReader = ReadGroupWithCache;
  } else if (state->groupForm != kDxfTextGroups) {
    state->groupReader = ReadBinaryGroup;
  } else {
    state->groupReader = nullptr;
  }
}

int ReadGroup(DxfReadState* state, FileBuff* buffer) {
  if (state->groupReader != nullptr) return state->groupReader(state, buffer);
  DxfGroup& group = state->group;
  // Comments may stand anywhere; they are passed over, so that a comment between a
  // "0"/"SECTION" and its name group cannot hide the section.
  do {
    buffer->groupStart = buffer->readPos;
    if (!GetNumberToRtn(buffer, &group.code)) return DxfFail(kDxfCannotGoOn);
    if (!GetStringToRtn(buffer, group.value, kDxfValueSize)) return DxfFail(kDxfCannotGoOn);
  } while (group.code == kDxfCommentCode);
  return 1;
}
