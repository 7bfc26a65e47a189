// Line readers over a FileBuff: the hot path of every load.
//
// A line ends at CR LF, LF or a lone CR; the last line may lack its end. A UTF-8
// byte-order mark at the very start of the data is skipped. Nothing is read beyond
// `size`, and nothing is allocated per line.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/GvzKitHost.h"
#include "kit/KitInternal.h"
#include "platform/LineRules.h"
#include "plugin/GvzCom.h"

namespace {

// Line number of the last line read, per thread, kept when the buffer is freed; for a
// binary buffer the offset noted last instead.
thread_local int32_t tLastLineNumber = 0;
thread_local int32_t tLastDataOffset = -1;

// Where the line readers read last. The FileBuff's kit word 5 points to it, so a byte
// copy of the buffer (the count pass reads ahead with one) notes into the same record.
// A plain store per line: thread-local storage in a shared library costs a call per
// access, and made reading 2.1x slower (bench_line_readers median 59.9 ms against 29.0).
inline KitLineTrack* TrackOf(const FileBuff* buff) {
  return reinterpret_cast<KitLineTrack*>(static_cast<uintptr_t>(buff->kitWord5));
}

// Finds the line at readPos: [*start, *start + *length), and the position after its end.
// Returns false at the end of the data.
inline bool TakeLine(FileBuff* buff, uint32_t* start, uint32_t* length) {
  const char* data = buff->data;
  uint32_t size = buff->size;
  uint32_t pos = buff->readPos;
  if (data == nullptr || pos >= size) return false;
  if (pos == 0 && KitStartsWithByteOrderMark(data, size)) {
    pos = kKitByteOrderMarkSize;
    if (pos >= size) {
      buff->readPos = size;
      return false;
    }
  }
  const char* p = data + pos;
  const char* end = data + size;
  p = KitFindLineEnd(p, end);
  uint32_t lineEnd = static_cast<uint32_t>(p - data);
  uint32_t next = p < end ? static_cast<uint32_t>(KitSkipLineEnd(p, end) - data) : lineEnd;
  *start = pos;
  *length = lineEnd - pos;
  buff->readPos = next;
  if (KitLineTrack* track = TrackOf(buff)) track->lastLineStart = pos;
  return true;
}

#if defined(__SSE2__)
// TakeLine for the usual line: not the first of the data (so no byte-order mark to test),
// with sixteen bytes of data from readPos on, and its end among them. One 16-byte load
// finds the end and, in `bytes`, holds the line for the caller; false leaves readPos as
// it is, for TakeLine.
inline bool TakeShortLine(FileBuff* buff, __m128i* bytes, uint32_t* start, uint32_t* length) {
  const char* data = buff->data;
  uint32_t size = buff->size;
  uint32_t pos = buff->readPos;
  if (size < 16 || pos - 1u >= size - 16u || data == nullptr)
    return false;  // pos in [1, size - 16]
  __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
  uint32_t crs =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(line, _mm_set1_epi8('\r'))));
  uint32_t lfs =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(line, _mm_set1_epi8('\n'))));
  uint32_t ends = crs | lfs;
  if (ends == 0) return false;
  uint32_t n = static_cast<uint32_t>(__builtin_ctz(ends));
  // A CR with an LF right after it is one line end; at the last of the sixteen bytes the
  // LF lies beyond them.
  uint32_t next = pos + n + 1 + (((crs & (lfs >> 1)) >> n) & 1u);
  if (n == 15 && (crs >> 15) != 0 && next < size && data[next] == '\n') ++next;
  buff->readPos = next;
  if (KitLineTrack* track = TrackOf(buff)) track->lastLineStart = pos;
  *bytes = line;
  *start = pos;
  *length = n;
  return true;
}
#endif

// The line ends that begin before `stop` in data[0, size): every LF, and every CR that no
// LF follows (a CR LF counts once, at its LF). Every buffer is freed through here, so
// this runs once per load over the whole file: sixteen bytes a step (1.3 instructions a
// byte instead of 8.5 bytewise, which were 7% of a load of LINEs).
uint32_t CountLineEnds(const char* data, uint32_t stop, uint32_t size) {
  uint32_t ends = 0;
  uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  // A CR at i + k is a line end unless data[i + k + 1] is LF: the second load reads one
  // byte ahead, so the loop stops while 17 bytes remain in the data.
  // Each byte of `counts` counts the line ends at its place, at most 255 blocks at a time
  // (a hit is a byte of all ones: subtracting it adds 1); then the bytes are summed.
  while (i + 16 <= stop && i + 17 <= size) {
    __m128i counts = _mm_setzero_si128();
    for (int blocks = 0; blocks < 255 && i + 16 <= stop && i + 17 <= size; ++blocks, i += 16) {
      __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
      __m128i isLf = _mm_cmpeq_epi8(here, lf);
      __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(here, cr));
      counts = _mm_sub_epi8(counts, _mm_or_si128(isLf, loneCr));
    }
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());  // two 64-bit lane sums
    ends += static_cast<uint32_t>(_mm_cvtsi128_si32(sums)) +
            static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < stop; ++i) {
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= size || data[i + 1] != '\n'))) ++ends;
  }
  return ends;
}

// The readers for any line: at the start of the data, near its end, or long.
__attribute__((noinline)) int32_t ReadNumberLine(FileBuff* buff, int32_t* number) {
  uint32_t start = 0;
  uint32_t length = 0;
  if (buff == nullptr || !TakeLine(buff, &start, &length)) return 0;
  int32_t result = KitParseNumber(buff->data + start, buff->data + start + length);
  if (number != nullptr) *number = result;
  return 1;
}

__attribute__((noinline)) int32_t ReadTextLine(FileBuff* buff, char* text, int32_t size) {
  uint32_t start = 0;
  uint32_t length = 0;
  if (buff == nullptr || !TakeLine(buff, &start, &length)) return 0;
  if (text != nullptr && size > 0) {
    uint32_t keep =
        length < static_cast<uint32_t>(size - 1) ? length : static_cast<uint32_t>(size - 1);
    std::memcpy(text, buff->data + start, keep);
    text[keep] = '\0';
  }
  return 1;
}

}  // namespace

void KitAttachLineTrack(FileBuff* buff, KitLineTrack* track) {
  track->lastLineStart = 0;
  track->binary = 0;
  track->lastDataOffset = 0;
  buff->kitWord5 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(track));
  tLastLineNumber = 0;
  tLastDataOffset = -1;
}

void KitFinishLineTrack(const FileBuff* buff) {
  KitLineTrack* track = TrackOf(buff);
  if (track == nullptr || buff->data == nullptr) return;
  if (track->binary) {
    tLastLineNumber = 0;
    tLastDataOffset = static_cast<int32_t>(track->lastDataOffset);  // a file is below 2 GiB
    return;
  }
  const char* data = buff->data;
  uint32_t size = buff->size;
  uint32_t stop = track->lastLineStart < size ? track->lastLineStart : size;
  tLastLineNumber = 1 + static_cast<int32_t>(CountLineEnds(data, stop, size));
}

extern "C" {

int32_t GVAPI GetNumberToRtn(FileBuff* buff, int32_t* number) {
#if defined(__SSE2__)
  __m128i line;
  uint32_t start = 0;
  uint32_t length = 0;
  if (buff != nullptr && TakeShortLine(buff, &line, &start, &length)) {
    // The usual group code: spaces, then one to nine digits, read without a test per byte.
    const __m128i shifted = _mm_sub_epi8(line, _mm_set1_epi8('0'));
    const uint32_t digits = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(9)), shifted)));
    const uint32_t spaces =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(line, _mm_set1_epi8(' '))));
    const uint32_t inLine = (1u << length) - 1u;  // length < 16
    const uint32_t afterSpaces = inLine & ~spaces;
    const char* p = buff->data + start;
    if (afterSpaces != 0) {
      const uint32_t first = static_cast<uint32_t>(__builtin_ctz(afterSpaces));
      const uint32_t tail = inLine & ~((1u << first) - 1u);
      if ((digits & tail) == tail && length - first <= 9) {
        uint32_t value = 0;
        for (const char* d = p + first; d < p + length; ++d)
          value = value * 10 + static_cast<uint32_t>(*d - '0');
        if (number != nullptr) *number = static_cast<int32_t>(value);
        return 1;
      }
    }
    const int32_t result = KitParseNumber(p, p + length);
    if (number != nullptr) *number = result;
    return 1;
  }
#endif
  return ReadNumberLine(buff, number);
}

int32_t GVAPI GetStringToRtn(FileBuff* buff, char* text, int32_t size) {
#if defined(__SSE2__)
  __m128i line;
  uint32_t start = 0;
  uint32_t length = 0;
  // The line is in the register: one 16-byte store where the caller's buffer holds it.
  if (text != nullptr && size >= 16 && buff != nullptr &&
      TakeShortLine(buff, &line, &start, &length)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text), line);
    text[length] = '\0';
    return 1;
  }
#endif
  return ReadTextLine(buff, text, size);
}

void GVAPI NoteDataRead(FileBuff* buff, uint32_t offset) {
  if (buff == nullptr) return;
  if (KitLineTrack* track = TrackOf(buff)) {
    track->binary = 1;
    track->lastDataOffset = offset;
  }
}

int32_t GVAPI GetLastLineNumber(void) {
  // Set by FreeFileBuff: hosts ask after the load has ended.
  return tLastLineNumber;
}

int32_t GVAPI GetLastDataOffset(void) { return tLastDataOffset; }

}  // extern "C"
