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
    // Within an expansion the block's groups come from the cache when it holds them.
    if (cache != nullptr && state->insertDepth > 0 && ReplayCachedGroup(state, buffer)) continue;
    const uint32_t previous = buffer->groupStart;
    buffer->groupStart = buffer->readPos;
    group.realKnown = 0;
    if (!GetNumberToRtn(buffer, &group.code)) {
      // The data ended: the kit's last line must be that of the group taken before, which
      // it may not have read when that group was replayed.
      if (cache != nullptr) SyncKitWithCache(state, buffer, previous);
      return DxfFail(kDxfCannotGoOn);
    }
    if (cache != nullptr) cache->kitBehind = 0;
    if (!GetStringToRtn(buffer, group.value, kDxfValueSize)) return DxfFail(kDxfCannotGoOn);
  } while (group.code == kDxfCommentCode);
  return 1;
}
