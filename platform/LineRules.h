// How the kit reads lines of DXF text, for its line readers, the reader's count scan and
// hosts that read a drawing themselves, so that all split a file into the same lines and
// codes (header only: the kit and the plug-in each compile their own copy):
// a line ends at CR LF, LF or a lone CR; the last line may lack its end; a UTF-8
// byte-order mark at the very start of the data is not part of the first line; a number
// line is read leniently (blanks, a sign, digits; nothing gives 0).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr uint32_t kKitByteOrderMarkSize = 3;

// Whether data[0, size) starts with a UTF-8 byte-order mark.
inline bool KitStartsWithByteOrderMark(const char* data, uint32_t size) {
  return size >= kKitByteOrderMarkSize && static_cast<unsigned char>(data[0]) == 0xEF &&
         static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF;
}

// The first CR or LF in [p, end), or end. Sixteen bytes a step while sixteen remain (SSE2
// on both targets), then four, then one: a DXF line mostly ends within its first sixteen
// bytes, and a memchr call per line costs more than it saves.
inline const char* KitFindLineEnd(const char* p, const char* end) {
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

// Where the next line starts after the line end at p (a CR or LF before end): past a CR LF
// pair, else past the one byte.
inline const char* KitSkipLineEnd(const char* p, const char* end) {
  return (*p == '\r' && p + 1 < end && p[1] == '\n') ? p + 2 : p + 1;
}

inline bool KitIsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool KitIsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The lenient number of the line [p, end): blanks, a sign, digits; saturated to 32 bits.
__attribute__((noinline)) inline int32_t KitParseNumber(const char* p, const char* end) {
  while (p < end && KitIsBlank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  // Nine digits always fit in 32 bits; only longer numbers take the saturating path.
  const char* digits = p;
  uint32_t small = 0;
  while (p < end && p - digits < 9 && KitIsDigit(*p))
    small = small * 10 + static_cast<uint32_t>(*p++ - '0');
  int32_t result = 0;
  if (p == end || !KitIsDigit(*p)) {
    result = negative ? -static_cast<int32_t>(small) : static_cast<int32_t>(small);
  } else {
    int64_t value = small;
    while (p < end && KitIsDigit(*p)) {
      if (value <= INT64_C(1) << 32) value = value * 10 + (*p - '0');
      ++p;
    }
    if (negative) value = -value;
    result = static_cast<int32_t>(value > INT32_MAX   ? INT32_MAX
                                  : value < INT32_MIN ? INT32_MIN
                                                      : value);
  }
  return result;
}
