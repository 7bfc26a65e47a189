// Reads one group (a code line and a value line) into the state.
#include "plugin/DxfErrors.h"
#include "reader/BlockCache.h"
#include "reader/DxfReader.h"

namespace {
constexpr int32_t kDxfCommentCode = 999;
}

int ReadGroup(DxfReadState* state, FileBuff* buffer) {
  DxfGroup& group = state->group;
  DxfBlockCache* cache = state->blockCache;
  // Comments may stand anywhere; they are passed over, so that a comment between a
  // "0"/"SECTION" and its name group cannot hide the section.
  do {
    if (cache != nullptr) {
      // Within an expansion the block's groups come from the cache when it holds them.
      if (state->insertDepth > 0 && ReplayCachedGroup(state, buffer)) continue;
      // Before the kit reads on after replayed groups (or fails at the end of the data),
      // it must stand where it would stand had it read them.
      if (cache->kitBehind) SyncKitWithCache(state, buffer);
    }
    buffer->groupStart = buffer->readPos;
    group.realKnown = 0;
    if (!GetNumberToRtn(buffer, &group.code)) return DxfFail(kDxfCannotGoOn);
    if (!GetStringToRtn(buffer, group.value, kDxfValueSize)) return DxfFail(kDxfCannotGoOn);
  } while (group.code == kDxfCommentCode);
  return 1;
}
