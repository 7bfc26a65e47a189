// Positions the reading at the start of a named section, as a search from the beginning of
// the data finds it.
//
// A search from the beginning reads the same groups whatever name it looks for, so the
// sections a load reads (HEADER, TABLES, BLOCKS, ENTITIES) share one walk: each search goes
// on from where the previous ones stopped, and notes the first start of every such name it
// passes. A search for a name already passed reads from that section's "0"/"SECTION" group,
// and one for a name the walk found absent reads the data's last group again, so every
// search leaves the group, the read position and the error exactly as a search from the
// beginning would (the last line read too, which a failed load reports).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

namespace {

constexpr const char* kIndexedNames[kDxfIndexedSections] = {"HEADER", "TABLES", "BLOCKS",
                                                            "ENTITIES"};
constexpr char kSectionWord[] = "SECTION";
constexpr size_t kSectionWordLength = sizeof kSectionWord - 1;

int IndexedSlot(const char* name) {
  for (int i = 0; i < kDxfIndexedSections; ++i) {
    if (std::strcmp(name, kIndexedNames[i]) == 0) return i;
  }
  return -1;
}

// The index of this buffer, started afresh for a buffer other than the one it describes.
DxfSectionIndex* IndexOf(DxfReadState* state, const FileBuff* buffer) {
  DxfSectionIndex* index = &state->sections;
  if (index->data != buffer->data || index->size != buffer->size || index->data == nullptr) {
    std::memset(index, 0, sizeof *index);
    index->data = buffer->data;
    index->size = buffer->size;
  }
  return index;
}

// The first bytes "SECTION" in [from, end), or end. A drawing without a section that the
// load looks for is searched to its end: sixteen places at a time are tested for an S with
// an N six bytes on, and only those are compared whole.
const char* FindSectionWord(const char* from, const char* end) {
  const char* p = from;
#if defined(__SSE2__)
  constexpr size_t kLast = kSectionWordLength - 1;
  const __m128i first = _mm_set1_epi8(kSectionWord[0]);
  const __m128i last = _mm_set1_epi8(kSectionWord[kLast]);
  for (; end - p >= static_cast<std::ptrdiff_t>(16 + kLast); p += 16) {
    const __m128i atFirst =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), first);
    const __m128i atLast =
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kLast)), last);
    for (uint32_t candidates =
             static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast)));
         candidates != 0; candidates &= candidates - 1) {
      const char* at = p + __builtin_ctz(candidates);
      if (std::memcmp(at, kSectionWord, kSectionWordLength) == 0) return at;
    }
  }
#endif
  return std::search(
      p, end, std::boyer_moore_horspool_searcher(kSectionWord, kSectionWord + kSectionWordLength));
}

// 1 when the bytes "SECTION" stand nowhere in the data at or after `pos`: no group from
// there on can then be a "0"/"SECTION" group, whatever the lines are.
int NoSectionWordFrom(DxfSectionIndex* index, uint32_t pos) {
  if (index->marked == 0 || index->mark < pos) {
    const char* end = index->data + index->size;
    const char* from = index->data + std::min(pos, index->size);
    const char* hit = FindSectionWord(from, end);
    index->marked = 1;
    index->mark = static_cast<uint32_t>(hit - index->data);
  }
  return index->mark >= index->size;
}

// The end of the data (ReadGroup reported it): the walk is over.
int Ended(DxfSectionIndex* index) {
  if (index != nullptr) index->ended = 1;
  return 0;
}

// The search itself, from `from`, which must be the start of a group that is tested for
// "0"/"SECTION" (0, or where a walk stopped). With an index it notes the sections passed,
// and an optional search stops, as absent, where no "SECTION" stands any more.
int SearchFrom(DxfReadState* state, const char* name, FileBuff* buffer, uint32_t from,
               DxfSectionIndex* index, int optional) {
  buffer->readPos = from;
  const DxfGroup& group = state->group;
  for (;;) {
    if (optional != 0 && NoSectionWordFrom(index, buffer->readPos)) {
      index->frontier = buffer->readPos;
      return DxfFail(kDxfCannotGoOn);
    }
    if (!ReadGroup(state, buffer)) return Ended(index);
    if (index != nullptr) index->lastGroup = buffer->groupStart;
    if (group.code != 0 || std::strcmp(group.value, "SECTION") != 0) continue;
    uint32_t sectionStart = buffer->groupStart;
    // The group after "SECTION" is its name group; it is not itself taken as a new
    // "SECTION" when its code is not 2.
    if (!ReadGroup(state, buffer)) return Ended(index);
    if (index != nullptr) index->lastGroup = buffer->groupStart;
    if (group.code != 2) continue;
    if (index != nullptr) {
      int slot = IndexedSlot(group.value);
      if (slot >= 0 && index->known[slot] == 0) {
        index->known[slot] = 1;
        index->start[slot] = sectionStart;
      }
    }
    if (std::strcmp(group.value, name) == 0) {
      if (index != nullptr) index->frontier = buffer->readPos;
      return 1;
    }
  }
}

int Find(DxfReadState* state, const char* name, FileBuff* buffer, int optional) {
  int slot = IndexedSlot(name);
  if (slot < 0) return SearchFrom(state, name, buffer, 0, nullptr, 0);
  DxfSectionIndex* index = IndexOf(state, buffer);
  if (index->known[slot] != 0) {
    return SearchFrom(state, name, buffer, index->start[slot], nullptr, 0);
  }
  // Absent: reading the last whole group again ends the reading as the walk ended it (the
  // search cannot stop there: a section's start takes two groups).
  if (index->ended != 0) return SearchFrom(state, name, buffer, index->lastGroup, nullptr, 0);
  return SearchFrom(state, name, buffer, index->frontier, index, optional);
}

}  // namespace

int FindSection(DxfReadState* state, const char* name, FileBuff* buffer) {
  return Find(state, name, buffer, 0);
}

int FindOptionalSection(DxfReadState* state, const char* name, FileBuff* buffer) {
  return Find(state, name, buffer, 1);
}
