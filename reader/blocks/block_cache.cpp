// The block cache: a block's groups read once, replayed for every expansion.
#include <cstring>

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
// and its value, about twice the bytes it has in the file, so twice the file is room
// enough for every block of nearly any drawing; null when it cannot be had.
DxfBlockCache* MakeCache(int32_t blockCount, uint32_t fileSize) {
  if (blockCount <= 0) return nullptr;
  const uint64_t head = sizeof(DxfBlockCache) +
                        static_cast<uint64_t>(blockCount) * sizeof(DxfCachedBlock) + kDxfCachePad;
  uint64_t capacity = 2 * static_cast<uint64_t>(fileSize);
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

// Reads the groups from `start` up to and with the "0"/"ENDBLK" group through the kit into
// the cache; 0 (nothing kept) when the data ends first or the cache is full.
int FillBlock(DxfBlockCache* cache, FileBuff* buffer, uint32_t start, DxfCachedBlock* block) {
  const uint32_t first = cache->groupCount;
  const uint32_t valueStart = cache->valueStart;
  const uint32_t groupsOffset = cache->groupsOffset;
  char value[kDxfValueSize];
  buffer->readPos = start;
  for (;;) {
    const uint32_t groupStart = buffer->readPos;
    int32_t code = 0;
    if (!GetNumberToRtn(buffer, &code) || !GetStringToRtn(buffer, value, kDxfValueSize)) break;
    const uint32_t length = static_cast<uint32_t>(std::strlen(value));
    const uint64_t groupsEnd =
        groupsOffset + (static_cast<uint64_t>(cache->groupCount) + 1) * sizeof(DxfCachedGroup);
    if (groupsEnd + length + 1 > cache->valueStart) break;
    cache->valueStart -= length + 1;
    std::memcpy(CacheBytes(cache) + cache->valueStart, value, length + 1);
    const int32_t realKnown = IsRealCode(code);
    CachedGroups(cache)[cache->groupCount++] = {groupStart,
                                                buffer->readPos,
                                                code,
                                                cache->valueStart,
                                                length,
                                                realKnown,
                                                realKnown ? DxfToReal(value) : 0.0};
    if (code == 0 && std::strcmp(value, "ENDBLK") == 0) {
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
    state->blockCache = MakeCache(state->dxfBlockCount, buffer->size);
    if (state->blockCache == nullptr) return;
  }
  DxfBlockCache* cache = state->blockCache;
  DxfCachedBlock& block = CachedBlocks(cache)[index];
  if (block.fill != kDxfBlockNotRead) return;
  const uint32_t readPos = buffer->readPos;
  block.fill = FillBlock(cache, buffer, static_cast<uint32_t>(dxfBlock.entityPos), &block)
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
  int32_t code = 0;
  char value[kDxfValueSize];
  // The group was read whole before, so both reads succeed.
  if (GetNumberToRtn(buffer, &code)) (void)GetStringToRtn(buffer, value, kDxfValueSize);
  buffer->readPos = readPos;
  cache->kitBehind = 0;
}

void ReleaseBlockCache(DxfReadState* state) {
  DxfFreeLocked(state->blockCache);
  state->blockCache = nullptr;
  state->group.realKnown = 0;  // without a cache no group comes with its real
}
