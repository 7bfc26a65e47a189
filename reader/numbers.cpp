// Lenient number conversion of group values, independent of the C locale.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "reader/DxfReader.h"

namespace {

inline const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f' || *p == '\r' || *p == '\n') ++p;
  return p;
}

}  // namespace

double DxfToReal(const char* text) {
  const char* p = SkipBlanks(text);
  if (*p == '+') ++p;  // from_chars takes no '+'
  // A number starts with a digit or a point and a digit; this also keeps from_chars from
  // reading "inf" or "nan", which no DXF number spells.
  const char* q = *p == '-' ? p + 1 : p;
  bool digit = *q >= '0' && *q <= '9';
  if (!digit && !(*q == '.' && q[1] >= '0' && q[1] <= '9')) return 0.0;
  double value = 0.0;
  std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond a double: from_chars leaves value unchanged. A negative exponent underflowed.
    const char* e = q;
    while (e < r.ptr && *e != 'e' && *e != 'E') ++e;
    bool negative = *p == '-';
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
