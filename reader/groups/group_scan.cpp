// The count pass's reading of groups: each group's lines found in the file data and its
// code read, and only the groups that the count rule at work looks at handed to it, their
// values copied. The lines and the codes follow the kit's readers' rules
// (platform/LineRules.h), so that the count pass walks exactly the groups the reading
// pass reads.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/LineRules.h"
#include "plugin/DxfErrors.h"
#include "plugin/GvzCom.h"
#include "reader/DxfReader.h"

namespace {

constexpr int32_t kDxfCommentCode = 999;

// One group as the scan found it: its code, where its value line lies, and where the
// next group begins.
struct ScannedGroup {
  int32_t code;
  uint32_t valueStart;
  uint32_t valueEnd;
  uint32_t next;
};

// The line at `pos`, as the kit's readers take it (the first line of the data skips a
// byte-order mark): [*start, *end) and the position after its end; false at the end of
// the data, with *next moved past a lone mark.
bool TakeLine(const char* data, uint32_t size, uint32_t pos, uint32_t* start, uint32_t* end,
              uint32_t* next) {
  if (pos == 0 && KitStartsWithByteOrderMark(data, size)) {
    pos = kKitByteOrderMarkSize;
    if (pos >= size) {
      *next = size;
      return false;
    }
  }
  if (pos >= size) {
    *next = pos;
    return false;
  }
  *start = pos;
  const char* lineEnd = KitFindLineEnd(data + pos, data + size);
  *end = static_cast<uint32_t>(lineEnd - data);
  *next = *end < size ? static_cast<uint32_t>(KitSkipLineEnd(lineEnd, data + size) - data) : size;
  return true;
}

// The group at `pos` with lines of any kind: at the start or the end of the data, long,
// or a code in any spelling. 0 when the data ends first, with *lastLine the last line
// taken (unchanged when none) and *next where reading stands.
int ScanAnyGroup(const char* data, uint32_t size, uint32_t pos, ScannedGroup* group,
                 uint32_t* lastLine, uint32_t* next) {
  uint32_t start = 0;
  uint32_t end = 0;
  if (!TakeLine(data, size, pos, &start, &end, next)) return 0;
  *lastLine = start;
  group->code = KitParseNumber(data + start, data + end);
  if (!TakeLine(data, size, *next, &group->valueStart, &group->valueEnd, next)) return 0;
  *lastLine = group->valueStart;
  group->next = *next;
  return 1;
}

#if defined(__SSE2__)
// The line at `start` when it is the usual one: not the first of the data, with sixteen
// bytes from its start, and its end among the first fifteen of them (so that a CR LF is
// seen whole). One load finds it and keeps it in *bytes; false otherwise.
inline bool TakeShortLine(const char* data, uint32_t size, uint32_t start, __m128i* bytes,
                          uint32_t* length, uint32_t* next) {
  if (size < 16 || start - 1u >= size - 16u) return false;  // start in [1, size - 16]
  const __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
  const uint32_t crs =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(line, _mm_set1_epi8('\r'))));
  const uint32_t lfs =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(line, _mm_set1_epi8('\n'))));
  const uint32_t ends = (crs | lfs) & 0x7FFFu;
  if (ends == 0) return false;
  const uint32_t n = static_cast<uint32_t>(__builtin_ctz(ends));
  *bytes = line;
  *length = n;
  *next = start + n + 1 + (((crs & (lfs >> 1)) >> n) & 1u);  // a CR LF is one line end
  return true;
}

// The code of a short code line of spaces and one to four digits, from its first bytes;
// -1 for any other spelling. A space and a digit both give their low four bits (0 and the
// digit), so the leading spaces read as zeros; the digit pairs are then summed in place.
inline int32_t ShortLineCode(__m128i bytes, uint32_t length) {
  if (length == 0 || length > 4) return -1;
  const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const uint32_t digits = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(9)), shifted)));
  const uint32_t spaces =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  const uint32_t inLine = (1u << length) - 1u;
  const uint32_t afterSpaces = inLine & ~spaces;
  // Spaces, then digits up to the line's end: the bits of the other characters are one
  // run that ends at the line's last, all digits.
  if (afterSpaces == 0 || (digits & afterSpaces) != afterSpaces ||
      afterSpaces + (afterSpaces & (0u - afterSpaces)) != (1u << length)) {
    return -1;
  }
  uint32_t word = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
  if (length < 4) word <<= 8 * (4 - length);  // the last digit in the highest byte
  word &= 0x0F0F0F0Fu;                        // bytes d0 d1 d2 d3, the first lowest
  const uint32_t pairs = (word * 10 + (word >> 8)) & 0x00FF00FFu;  // d0d1 and d2d3
  return static_cast<int32_t>((pairs & 0xFFu) * 100 + (pairs >> 16));
}
#endif

// The group at `pos`: 1 with it in *group, or 0 when the data ends first (as
// ScanAnyGroup).
inline int ScanOneGroup(const char* data, uint32_t size, uint32_t pos, ScannedGroup* group,
                        uint32_t* lastLine, uint32_t* next) {
#if defined(__SSE2__)
  // The usual group: two short lines, the code of spaces and up to four digits.
  __m128i codeBytes;
  __m128i valueBytes;
  uint32_t codeLength = 0;
  uint32_t valueLength = 0;
  uint32_t valueStart = 0;
  if (TakeShortLine(data, size, pos, &codeBytes, &codeLength, &valueStart) &&
      TakeShortLine(data, size, valueStart, &valueBytes, &valueLength, &group->next)) {
    const int32_t code = ShortLineCode(codeBytes, codeLength);
    if (code >= 0) {
      group->code = code;
      group->valueStart = valueStart;
      group->valueEnd = valueStart + valueLength;
      *lastLine = valueStart;
      *next = group->next;
      return 1;
    }
  }
#endif
  return ScanAnyGroup(data, size, pos, group, lastLine, next);
}

}  // namespace

int ScanGroup(DxfReadState* copy, FileBuff* buffer) {
  const char* data = buffer->data;
  const uint32_t size = buffer->size;
  const DxfCodeSet& needs = *copy->countNeeds;
  uint32_t pos = buffer->readPos;
  uint32_t lastLine = copy->scanLastLine;
  ScannedGroup scanned;
  int result = 1;
  for (;;) {
    uint32_t next = pos;
    if (data == nullptr || !ScanOneGroup(data, size, pos, &scanned, &lastLine, &next)) {
      buffer->groupStart = pos;
      buffer->readPos = next;
      result = DxfFail(kDxfCannotGoOn);
      break;
    }
    if (scanned.code == kDxfCommentCode) {
      pos = scanned.next;
      continue;
    }
    if (!CountGroupForProgress(copy)) {
      buffer->groupStart = pos;
      buffer->readPos = scanned.next;
      result = 0;
      break;
    }
    if (scanned.code == 0 || needs.Has(scanned.code)) {
      DxfGroup& group = copy->group;
      group.code = scanned.code;
      uint32_t length = scanned.valueEnd - scanned.valueStart;
#if defined(__SSE2__)
      if (length < 16 && size - scanned.valueStart >= 16) {
        // A short value is one 16-byte move (the group's value holds kDxfValueSize bytes).
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(group.value),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + scanned.valueStart)));
      } else
#endif
      {
        if (length > static_cast<uint32_t>(kDxfValueSize - 1)) length = kDxfValueSize - 1;
        std::memcpy(group.value, data + scanned.valueStart, length);
      }
      group.value[length] = '\0';
      buffer->groupStart = pos;
      buffer->readPos = scanned.next;
      break;
    }
    pos = scanned.next;
  }
  copy->scanLastLine = lastLine;
  return result;
}

void SyncKitWithScan(const DxfReadState* copy, FileBuff* buffer) {
  if (copy->scanLastLine == kDxfNoLineScanned) return;
  if (copy->groupForm != kDxfTextGroups) {
    NoteDataRead(buffer, copy->scanLastLine);  // the start of the last binary group taken
    return;
  }
  const uint32_t readPos = buffer->readPos;
  buffer->readPos = copy->scanLastLine;
  // The line was taken whole before, so the read succeeds; the kit notes it as its last.
  char first[2];
  (void)GetStringToRtn(buffer, first, sizeof first);
  buffer->readPos = readPos;
}
