// Formatting and buffering of the writer's groups.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "writer/DxfTextOut.h"

namespace {

// Room for any double in fixed notation with six decimals: 309 integer digits at most,
// a sign, the point and the decimals.
constexpr size_t kNumberRoom = 384;

// Writes the decimal digits of v (at least one) and returns the end.
char* PutDigits(char* out, uint64_t v) {
  char digits[20];
  int n = 0;
  // 32-bit steps once the value fits: no 64-bit division per digit on a 32-bit target.
  while (v > UINT32_MAX) {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  uint32_t small = static_cast<uint32_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

// The usual real of a drawing, 2^-11 <= |v| < 2^44 or 0 or a subnormal, exactly as "%f"
// rounds it: v = m * 2^-s, so v * 10^6 = m * 10^6 / 2^s, a 73-bit product shifted right
// and rounded to nearest, ties to even, which is what printf and to_chars do with the
// exact binary value. Returns 0 for any other value. to_chars took 870 instructions a
// real on the 32-bit build (a save of 100000 LINEs: 942 M instructions, 607 M of them
// there).
size_t FormatUsualReal(char* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const uint32_t biased = static_cast<uint32_t>(bits >> 52) & 0x7FF;
  uint64_t q = 0;     // round(|v| * 10^6)
  if (biased != 0) {  // not zero or a subnormal, which print as zero
    const int shift = 1075 - static_cast<int>(biased);  // |v| = m * 2^-shift
    if (shift < 9 || shift > 63) return 0;
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    // m * 10^6 as high * 2^64 + low, from two products of at most 52 bits each.
    const uint64_t upper = (m >> 32) * 1000000u;          // below 2^41
    const uint64_t lower = (m & 0xFFFFFFFFu) * 1000000u;  // below 2^52
    const uint64_t low = (upper << 32) + lower;
    const uint64_t high = (upper >> 32) + (low < lower ? 1 : 0);
    q = (low >> shift) | (high << (64 - shift));  // below 2^64: shift >= 9 and high < 2^9
    const uint64_t rest = low & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  char* p = out;
  if (negative && q != 0) *p++ = '-';  // no minus zero
  p = PutDigits(p, q / 1000000u);
  uint32_t fraction = static_cast<uint32_t>(q % 1000000u);
  *p++ = '.';
  for (int i = 5; i >= 0; --i) {
    p[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return static_cast<size_t>(p + 6 - out);
}

// "%f": fixed notation, six digits after the point, as printf writes it, except that a
// value that rounds to zero is never written with a minus sign. Finite values only.
size_t FormatReal(char* out, double value) {
  if (size_t length = FormatUsualReal(out, value)) return length;
  std::to_chars_result r =
      std::to_chars(out, out + kNumberRoom, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return 0;
  size_t n = static_cast<size_t>(r.ptr - out);
  if (n == 9 && std::memcmp(out, "-0.000000", 9) == 0) {
    std::memmove(out, out + 1, 8);
    n = 8;
  }
  return n;
}

// "%d": plain decimal.
char* PutInt(char* out, int32_t value) {
  return std::to_chars(out, out + 11, value).ptr;  // an int32_t has at most 11 characters
}

// A group's code as "%3d" writes it, then a line end.
char* PutCode(char* out, int32_t code) {
  if (code >= 0 && code < 1000) {  // every code the writer uses
    out[0] = code >= 100 ? static_cast<char>('0' + code / 100) : ' ';
    out[1] = code >= 10 ? static_cast<char>('0' + code / 10 % 10) : ' ';
    out[2] = static_cast<char>('0' + code % 10);
    out += 3;
  } else {
    char digits[11];
    size_t n = static_cast<size_t>(PutInt(digits, code) - digits);
    for (size_t pad = n; pad < 3; ++pad) *out++ = ' ';
    std::memcpy(out, digits, n);
    out += n;
  }
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

char* PutLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

}  // namespace

void DxfTextOut::Real(int32_t code, double value) {
  if (failed_) return;
  if (!std::isfinite(value)) {
    failed_ = true;
    return;
  }
  if (file_ == nullptr) return;  // checking only
  if (char* p = Room()) {
    p = PutCode(p, code);
    p += FormatReal(p, value);
    used_ = static_cast<size_t>(PutLineEnd(p) - buffer_);
    return;
  }
  char group[kGroupRoom];
  char* p = PutCode(group, code);
  p += FormatReal(p, value);
  p = PutLineEnd(p);
  PutRaw(group, static_cast<size_t>(p - group));
}

void DxfTextOut::Integer(int32_t code, int32_t value) {
  if (failed_ || file_ == nullptr) return;
  if (char* p = Room()) {
    used_ = static_cast<size_t>(PutLineEnd(PutInt(PutCode(p, code), value)) - buffer_);
    return;
  }
  char group[kGroupRoom];
  char* p = PutLineEnd(PutInt(PutCode(group, code), value));
  PutRaw(group, static_cast<size_t>(p - group));
}

void DxfTextOut::Text(int32_t code, std::string_view value) {
  if (failed_ || file_ == nullptr) return;
  char line[16];
  PutRaw(line, static_cast<size_t>(PutCode(line, code) - line));
  PutValueText(value);
  PutRaw("\r\n", 2);
}

void DxfTextOut::PutValueText(std::string_view text) {
  // An image from another host may hold a CR or LF in a text: it would end the line early
  // and shift every group after it.
  if (failed_) return;
  if (kBufferSize - used_ >= text.size()) {
    char* out = buffer_ + used_;
    for (char c : text) *out++ = c == '\r' || c == '\n' ? ' ' : c;
    used_ += text.size();
    return;
  }
  char piece[256];
  while (!text.empty()) {
    const size_t n = text.size() < sizeof piece ? text.size() : sizeof piece;
    for (size_t i = 0; i < n; ++i) {
      const char c = text[i];
      piece[i] = c == '\r' || c == '\n' ? ' ' : c;
    }
    PutRaw(piece, n);
    text.remove_prefix(n);
  }
}

void DxfTextOut::PutRaw(const char* data, size_t size) {
  if (!failed_ && kBufferSize - used_ >= size) {
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
    return;
  }
  while (size > 0 && !failed_) {
    if (used_ == kBufferSize && !Flush()) return;
    size_t room = kBufferSize - used_;
    size_t n = size < room ? size : room;
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

bool DxfTextOut::Flush() {
  if (failed_) return false;
  if (file_ == nullptr) return true;
  if (used_ > 0 && TextFileWrite(file_, buffer_, static_cast<uint32_t>(used_)) == 0) {
    failed_ = true;
  }
  used_ = 0;
  return !failed_;
}

int DxfTextOut::Finish() { return Flush() ? 1 : 0; }
