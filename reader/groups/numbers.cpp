// Lenient number conversion of group values, independent of the C locale.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "reader/DxfReader.h"

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr uint64_t kExactIntegerLimit = uint64_t{1} << 53;  // every integer up to it is a double
// The powers of ten that are exact doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint32_t kPowersOfTenU32[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

inline const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f' || *p == '\r' || *p == '\n') ++p;
  return p;
}

// The usual spelling of DXF writers, such as 1250.000000 or 0.5 (no sign: p is at the
// first digit or the point): at most nine significant digits before the point, at most
// sixteen in all, at most 22 after the point, and no exponent. Gives the same value as
// the general reading in DxfToReal, in one pass with 32-bit digit loops (64-bit
// arithmetic per digit is several instructions on i386); false for any other spelling.
inline bool ReadShortReal(const char* p, double* out) {
  const char* s = p;
  while (*s == '0') ++s;  // leading zeros are not significant
  uint32_t high = 0;      // the first nine significant digits
  int highCount = 0;
  uint32_t digit = 0;
  for (; (digit = static_cast<uint32_t>(*s - '0')) <= 9; ++s) {
    if (highCount == 9) return false;
    high = high * 10 + digit;
    ++highCount;
  }
  uint32_t low = 0;  // up to seven more
  int lowCount = 0;
  int fractionCount = 0;
  if (*s == '.') {
    ++s;
    if (highCount == 0) {
      for (; *s == '0'; ++s) ++fractionCount;
    }
    for (; highCount < 9 && (digit = static_cast<uint32_t>(*s - '0')) <= 9; ++s) {
      high = high * 10 + digit;
      ++highCount;
      ++fractionCount;
    }
    for (; (digit = static_cast<uint32_t>(*s - '0')) <= 9; ++s) {
      if (lowCount == 7) return false;
      low = low * 10 + digit;
      ++lowCount;
    }
    fractionCount += lowCount;
  }
  if (*s == 'e' || *s == 'E' || fractionCount > 22) return false;
  uint64_t m = high;
  if (lowCount > 0) {
    m = m * kPowersOfTenU32[lowCount] + low;
    if (m > kExactIntegerLimit) return false;
  }
  double value = static_cast<double>(static_cast<int64_t>(m));
  if (fractionCount > 0) value /= kPowersOfTen[fractionCount];
  *out = value;
  return true;
}

}  // namespace

double DxfToReal(const char* text) {
  const char* p = SkipBlanks(text);
  const char* number = p;  // what from_chars reads: a '-' and the digits, never a '+'
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*number == '+') ++number;
  // A number starts with a digit or a point and a digit; this also keeps from_chars from
  // reading "inf" or "nan", which no DXF number spells.
  if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1]))) return 0.0;

  double shortReal = 0.0;
  if (ReadShortReal(p, &shortReal)) return negative ? -shortReal : shortReal;

  // Every other number: at most 19 significant digits, which make an integer m below
  // 2^53, and a decimal exponent e of at most 22 either way (the digits after the point
  // count into e). m and 10^|e| are then exact doubles and one multiplication or division
  // gives the correctly rounded value, as from_chars would. It is computed here in SSE2
  // arithmetic on purpose: the i686 runtime's from_chars does this step on the x87, whose
  // result follows the precision the calling host set. Everything else goes to
  // from_chars, which reads it with integer arithmetic alone.
  uint64_t m = 0;
  int significant = 0;
  int exponent = 0;
  bool dropped = false;  // a significant digit beyond the 19th
  const char* s = p;
  for (; IsDigit(*s); ++s) {
    if (m == 0 && *s == '0') continue;
    if (significant == 19) {
      dropped = true;
      ++exponent;
      continue;
    }
    m = m * 10 + static_cast<uint64_t>(*s - '0');
    ++significant;
  }
  if (*s == '.') {
    for (++s; IsDigit(*s); ++s) {
      if (significant == 19) {
        dropped = dropped || *s != '0';
        continue;
      }
      --exponent;
      if (m == 0 && *s == '0') continue;
      m = m * 10 + static_cast<uint64_t>(*s - '0');
      ++significant;
    }
  }
  if ((*s == 'e' || *s == 'E') &&
      (IsDigit(s[1]) || ((s[1] == '+' || s[1] == '-') && IsDigit(s[2])))) {
    const char* e = s + 1;
    bool down = *e == '-';
    if (*e == '+' || *e == '-') ++e;
    int written = 0;
    for (; IsDigit(*e); ++e) {
      if (written < 100000) written = written * 10 + (*e - '0');
    }
    exponent += down ? -written : written;
  }
  constexpr int kMaxExact = static_cast<int>(sizeof kPowersOfTen / sizeof kPowersOfTen[0]) - 1;
  if (!dropped && m <= kExactIntegerLimit && exponent >= -kMaxExact && exponent <= kMaxExact) {
    double value = static_cast<double>(m);
    value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
    return negative ? -value : value;
  }

  double value = 0.0;
  std::from_chars_result r = std::from_chars(number, number + std::strlen(number), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond a double: from_chars leaves value unchanged. A negative exponent underflowed.
    const char* e = p;
    while (e < r.ptr && *e != 'e' && *e != 'E') ++e;
    if (e + 1 < r.ptr && e[1] == '-') return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  return r.ec == std::errc() ? value : 0.0;
}

int32_t DxfToInt(const char* text) {
  const char* p = SkipBlanks(text);
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= int64_t{1} << 32) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
