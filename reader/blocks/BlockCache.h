// The block cache of the reading pass: a block's first expansion reads its body from the
// file data as any entity is read; its second reads the body's groups into the cache once
// more, and that and every later expansion take them from the cache. ReadGroup replays a
// cached group exactly as the kit's read would leave it (code, value, groupStart, readPos),
// so the entity readers, their push-backs and their jumps to remembered positions run
// unchanged on the same groups and give the same results.
//
// The cache is one locked block of at most kDxfBlockCacheMax bytes, made when a block is
// expanded the second time and freed with the state (or when the file data goes). A cache
// that cannot be had, or a block that does not fit, is read from the file data as before:
// no error.
#pragma once

#include <cstdint>
#include <cstring>

#include "plugin/DxfRecords.h"

constexpr uint32_t kDxfBlockCacheMax = 8u << 20;  // bytes of the cache, at the most
constexpr uint32_t kDxfCachePad = 16;  // after the last value: a short value is one 16-byte move

constexpr int32_t kDxfCachedCommentCode = 999;  // a comment's code, cached as any group

// One group as the kit read it (or, in a binary file, as TakeBinaryGroup took it).
struct DxfCachedGroup {
  uint32_t start;     // readPos at which its code line begins
  uint32_t next;      // readPos after its value line
  int32_t code;       // the code as GetNumberToRtn gave it
  uint32_t value;     // offset of its value (NUL-terminated) in the cache block
  uint32_t length;    // characters of the value
  int32_t realKnown;  // 1 for a code of a real (10-59, 110-149, 210-239, 1010-1059; in a
                      // binary file also 460-469)
  double real;        // then the group's real (DxfGroupReal)
};

// Whether a block's groups are in the cache.
enum DxfCacheFill : int32_t {
  kDxfBlockNotRead = 0,   // not yet read into the cache
  kDxfBlockCached = 1,    // in the cache: its expansions replay it
  kDxfBlockNotCached = 2  // did not fit: read from the file data at every expansion
};

// Where block i's groups are: groups[first, first + count) when cached.
struct DxfCachedBlock {
  DxfCacheFill fill;
  uint32_t first;
  uint32_t count;
  uint32_t replayed;  // groups replayed from the cache so far (of all its expansions)
};

// The head of the cache block. After it: blockCount DxfCachedBlock, then the groups from
// the front, the values from the back (with kDxfCachePad bytes after the last).
struct DxfBlockCache {
  uint32_t capacity;      // bytes of the block
  int32_t blockCount;     // records of the block table
  uint32_t groupsOffset;  // where the groups begin
  uint32_t groupCount;    // groups noted
  uint32_t valueStart;    // offset of the lowest value byte in use
  uint32_t cursor;        // the group expected next
  // The kit notes the last line its readers took, and a replayed group does not pass
  // through it: 1 while the last group taken was not the last the kit read.
  int32_t kitBehind;
};

// For an expansion of block `index` (entered: on top of the insert stack): at its first,
// notes that it was expanded; at a later one makes the cache when there is none yet and
// reads the block into it when it is not yet read. Reads through the kit but leaves
// readPos, groupStart and the current group as they were. Never fails.
void PrepareBlockCache(DxfReadState* state, FileBuff* buffer, int32_t index);

// The index of the cached group of `block` that begins at `pos`, or -1 (a push-back or a
// jump: the groups of a block lie in file order).
int32_t FindCachedGroup(const DxfBlockCache* cache, const DxfCachedBlock& block, uint32_t pos);

// Replays the group that begins at readPos when it is a cached group of the block on top
// of the insert stack: 1, with the group, groupStart and readPos set; 0 otherwise. With
// `shortOnly`, only a group of a short value that is no comment (0, leaving everything as
// it was, for any other): the replay then makes no library call.
[[nodiscard]] inline int ReplayCachedGroup(DxfReadState* state, FileBuff* buffer,
                                           bool shortOnly = false) {
  DxfBlockCache* cache = state->blockCache;
  char* bytes = reinterpret_cast<char*>(cache);
  auto* blocks = reinterpret_cast<DxfCachedBlock*>(bytes + sizeof(DxfBlockCache));
  DxfCachedBlock& block = blocks[state->insertStack[state->insertDepth - 1]];
  if (block.fill != kDxfBlockCached) return 0;
  const auto* groups = reinterpret_cast<const DxfCachedGroup*>(bytes + cache->groupsOffset);
  const uint32_t pos = buffer->readPos;
  uint32_t i = cache->cursor;
  if (i - block.first >= block.count || groups[i].start != pos) {
    const int32_t found = FindCachedGroup(cache, block, pos);
    if (found < 0) return 0;
    i = static_cast<uint32_t>(found);
  }
  const DxfCachedGroup& group = groups[i];
  // Read before the stores into the state, which the compiler cannot tell from the cache.
  const uint32_t length = group.length;
  const int32_t code = group.code;
  if (shortOnly && (length >= kDxfCachePad || code == kDxfCachedCommentCode)) return 0;
  state->group.code = code;
  const char* value = bytes + group.value;
  // The values lie kDxfCachePad bytes or more before the end of the block, and the
  // group's value holds kDxfValueSize bytes.
  if (length < kDxfCachePad) {
    std::memcpy(state->group.value, value, kDxfCachePad);
  } else {
    std::memcpy(state->group.value, value, length + 1);
  }
  state->group.realKnown = group.realKnown;
  state->group.real = group.real;
  buffer->groupStart = pos;
  buffer->readPos = group.next;
  cache->cursor = i + 1;
  cache->kitBehind = 1;
  ++block.replayed;
  return 1;
}

// Brings the kit to the line it would have noted last had every group been read through
// it: when the kit is behind, the group taken last, which began at `last`, is read through
// the kit once more. readPos, groupStart and the current group are kept. Whatever ends a
// load after replayed groups calls it: a failed expansion, or a read that meets the end
// of the data (every other read through the kit moves its last line on by itself).
void SyncKitWithCache(DxfReadState* state, FileBuff* buffer, uint32_t last);

// Frees the cache; afterwards every group is read through the kit. While there is no
// cache, the current group's realKnown stays 0.
void ReleaseBlockCache(DxfReadState* state);
