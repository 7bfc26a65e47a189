// The block cache: a block's groups read once, replayed for every expansion.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "plugin/DxfMemory.h"
#include "plugin/GvzCom.h"
#include "reader/DxfReader.h"
#include "reader/blocks/BlockCache.h"

namespace {

constexpr uint32_t kCacheMin = 64u << 10;  // bytes of the smallest cache

char* CacheBytes(DxfBlockCache* cache) { return reinterpret_cast<char*>(cache); }

DxfCachedBlock* CachedBlocks(DxfBlockCache* cache) {
  return reinterpret_cast<DxfCachedBlock*>(CacheBytes(cache) + sizeof(DxfBlockCache));
}

DxfCachedGroup* CachedGroups(DxfBlockCache* cache) {
  return reinterpret_cast<DxfCachedGroup*>(CacheBytes(cache) + cache->groupsOffset);
}

// The codes whose values are reals: these are converted once, as they are cached.
int32_t IsRealCode(int32_t code) {
  return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
         (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059);
}

// A cache for `blockCount` blocks of a file of `fileSize` bytes: a group takes its entry
// and its value, about twice the bytes it has in a text file, so twice the file is room
// enough for every block of nearly any drawing; a binary group is shorter in the file (a
// real: 10 bytes against 33 in the cache), so four times. Null when it cannot be had.
DxfBlockCache* MakeCache(int32_t blockCount, uint32_t fileSize, int32_t form) {
  if (blockCount <= 0) return nullptr;
  const uint64_t head = sizeof(DxfBlockCache) +
                        static_cast<uint64_t>(blockCount) * sizeof(DxfCachedBlock) + kDxfCachePad;
  uint64_t capacity = (form == kDxfTextGroups ? 2 : 4) * static_cast<uint64_t>(fileSize);
  if (capacity < kCacheMin) capacity = kCacheMin;
  if (capacity > kDxfBlockCacheMax) capacity = kDxfBlockCacheMax;
  if (head + sizeof(DxfCachedGroup) > capacity) return nullptr;
  auto* cache = static_cast<DxfBlockCache*>(DxfAllocLocked(static_cast<uint32_t>(capacity)));
  if (cache == nullptr) return nullptr;
  cache->capacity = static_cast<uint32_t>(capacity);
  cache->blockCount = blockCount;
  cache->groupsOffset = static_cast<uint32_t>(head - kDxfCachePad);
  cache->valueStart = cache->capacity - kDxfCachePad;
  return cache;  // zero-filled: no groups, every block not yet read
}

// Reads the group at readPos through the kit in the file's form: code, value and, for a
// code of a real, the real (a binary group has it as read); 0 at the end of the data or
// for a group that cannot be read.
int TakeCachedGroup(int32_t form, FileBuff* buffer, DxfGroup* group) {
  if (form != kDxfTextGroups) return TakeBinaryGroup(form, buffer, group) == kDxfOk;
  if (!GetNumberToRtn(buffer, &group->code) ||
      !GetStringToRtn(buffer, group->value, kDxfValueSize)) {
    return 0;
  }
  group->realKnown = IsRealCode(group->code);
  group->real = group->realKnown ? DxfToReal(group->value) : 0.0;
  return 1;
}

// Reads the groups from `start` up to and with the "0"/"ENDBLK" group through the kit into
// the cache; 0 (nothing kept) when the data ends first or the cache is full.
int FillBlock(DxfBlockCache* cache, int32_t form, FileBuff* buffer, uint32_t start,
              DxfCachedBlock* block) {
  const uint32_t first = cache->groupCount;
  const uint32_t valueStart = cache->valueStart;
  const uint32_t groupsOffset = cache->groupsOffset;
  DxfGroup group;
  const char* value = group.value;
  buffer->readPos = start;
  for (;;) {
    const uint32_t groupStart = buffer->readPos;
    if (!TakeCachedGroup(form, buffer, &group)) break;
    const uint32_t length = static_cast<uint32_t>(std::strlen(value));
    const uint64_t groupsEnd =
        groupsOffset + (static_cast<uint64_t>(cache->groupCount) + 1) * sizeof(DxfCachedGroup);
    if (groupsEnd + length + 1 > cache->valueStart) break;
    cache->valueStart -= length + 1;
    std::memcpy(CacheBytes(cache) + cache->valueStart, value, length + 1);
    CachedGroups(cache)[cache->groupCount++] = {groupStart,        buffer->readPos, group.code,
                                                cache->valueStart, length,          group.realKnown,
                                                group.real};
    if (group.code == 0 && std::strcmp(value, "ENDBLK") == 0) {
      block->first = first;
      block->count = cache->groupCount - first;
      return 1;
    }
  }
  cache->groupCount = first;
  cache->valueStart = valueStart;
  return 0;
}

}  // namespace

void PrepareBlockCache(DxfReadState* state, FileBuff* buffer, int32_t index) {
  // A block expanded once is read as it stands: reading it into the cache costs about as
  // much again, which only the replays of later expansions repay.
  DxfBlock& dxfBlock = state->dxfBlocks[index];
  if (!dxfBlock.expanded) {
    dxfBlock.expanded = 1;
    return;
  }
  if (state->blockCache == nullptr) {
    if (state->blockCacheTried) return;
    state->blockCacheTried = 1;
    state->blockCache = MakeCache(state->dxfBlockCount, buffer->size, state->groupForm);
    if (state->blockCache == nullptr) return;
    SelectGroupReader(state);
  }
  DxfBlockCache* cache = state->blockCache;
  DxfCachedBlock& block = CachedBlocks(cache)[index];
  if (block.fill != kDxfBlockNotRead) return;
  const uint32_t readPos = buffer->readPos;
  block.fill =
      FillBlock(cache, state->groupForm, buffer, static_cast<uint32_t>(dxfBlock.entityPos), &block)
          ? kDxfBlockCached
          : kDxfBlockNotCached;
  buffer->readPos = readPos;
  cache->kitBehind = 1;  // the kit read the block after the group taken last
}

int32_t FindCachedGroup(const DxfBlockCache* cache, const DxfCachedBlock& block, uint32_t pos) {
  const auto* groups = reinterpret_cast<const DxfCachedGroup*>(
      reinterpret_cast<const char*>(cache) + cache->groupsOffset);
  uint32_t low = block.first;
  uint32_t high = block.first + block.count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (groups[mid].start < pos) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low == block.first + block.count || groups[low].start != pos) return -1;
  return static_cast<int32_t>(low);
}

void SyncKitWithCache(DxfReadState* state, FileBuff* buffer, uint32_t last) {
  DxfBlockCache* cache = state->blockCache;
  if (cache == nullptr || !cache->kitBehind) return;
  const uint32_t readPos = buffer->readPos;
  buffer->readPos = last;
  DxfGroup group;
  (void)TakeCachedGroup(state->groupForm, buffer, &group);  // read whole before: it succeeds
  buffer->readPos = readPos;
  cache->kitBehind = 0;
}

void ReleaseBlockCache(DxfReadState* state) {
  DxfFreeLocked(state->blockCache);
  state->blockCache = nullptr;
  SelectGroupReader(state);
  // Without a cache no group of a text file comes with its real.
  if (state->groupForm == kDxfTextGroups) state->group.realKnown = 0;
}
