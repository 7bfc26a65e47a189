// The line rules of DXF text, shared by the kit's line readers and the reader's count
// scan, so that both split a file into the same lines and read the same group codes: a
// line ends at CR LF, LF or a lone CR (the last line may lack its end), and a number line
// is read leniently. Header only, like the portable maths: the kit and the plug-in each
// compile their own copy.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first CR or LF in [p, end), or end. Sixteen bytes a step while sixteen remain (SSE2
// on both targets), then four, then one: a DXF line mostly ends within its first sixteen
// bytes, and a memchr call per line costs more than it saves.
inline const char* GvzFindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  while (end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int hit = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    if (hit != 0) return p + __builtin_ctz(static_cast<unsigned>(hit));
    p += 16;
  }
#endif
  while (end - p >= 4) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    // A byte of (word ^ c) is zero where word has the byte c; the lowest such byte is
    // found exactly (a false hit can only lie above a true one).
    uint32_t lf4 = word ^ 0x0A0A0A0Au;
    uint32_t cr4 = word ^ 0x0D0D0D0Du;
    uint32_t hit = ((lf4 - 0x01010101u) & ~lf4) | ((cr4 - 0x01010101u) & ~cr4);
    hit &= 0x80808080u;
    if (hit != 0) return p + (__builtin_ctz(hit) >> 3);  // little-endian: first byte lowest
    p += 4;
  }
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

// Where the next line begins after a line that ends at `lineEnd` (as GvzFindLineEnd gave
// it) in data[0, size): past its CR, LF or CR LF, or at the end of the data.
inline uint32_t GvzNextLine(const char* data, uint32_t lineEnd, uint32_t size) {
  if (lineEnd >= size) return size;
  if (data[lineEnd] == '\r' && lineEnd + 1 < size && data[lineEnd + 1] == '\n') return lineEnd + 2;
  return lineEnd + 1;
}

// Whether data[0, size) begins with a UTF-8 byte-order mark, which the first line skips.
inline bool GvzStartsWithByteOrderMark(const char* data, uint32_t size) {
  return size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
         static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF;
}

// The lenient number of the line [p, end): blanks (space, tab, vertical tab, form feed),
// a sign, digits; anything after them is ignored, no digit gives 0, and the value
// saturates at the 32-bit bounds.
inline int32_t GvzLineNumber(const char* p, const char* end) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f')) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  // Nine digits always fit in 32 bits; only longer numbers take the saturating path.
  const char* digits = p;
  uint32_t small = 0;
  while (p < end && p - digits < 9 && isDigit(*p))
    small = small * 10 + static_cast<uint32_t>(*p++ - '0');
  if (p == end || !isDigit(*p)) {
    return negative ? -static_cast<int32_t>(small) : static_cast<int32_t>(small);
  }
  int64_t value = small;
  while (p < end && isDigit(*p)) {
    if (value <= INT64_C(1) << 32) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(value > INT32_MAX   ? INT32_MAX
                              : value < INT32_MIN ? INT32_MIN
                                                  : value);
}
