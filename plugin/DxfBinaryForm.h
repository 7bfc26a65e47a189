// The binary form of DXF, as the reader and gvzdxf's own scanner read it: a sentinel, then
// groups of a code (one byte, or 255 and a 16-bit code, up to AC1009; 16 bits from AC1012
// on) and a value whose type the code gives. All numbers are little-endian.
#pragma once

#include <cstdint>
#include <cstring>

// How a file writes its groups: two text lines each, or binary with codes of one byte or
// of 16 bits.
enum DxfGroupForm : int32_t {
  kDxfTextGroups = 0,
  kDxfBinaryByteCodes = 1,
  kDxfBinaryWordCodes = 2,
};

// "AutoCAD Binary DXF", CR LF, SUB and NUL: the first 22 bytes of a binary file.
constexpr char kDxfBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr uint32_t kDxfBinarySentinelSize = sizeof kDxfBinarySentinel;  // with its NUL

enum DxfBinaryType : unsigned char {
  kDxfBinaryUntyped,  // a code of no value type: what follows cannot be found
  kDxfBinaryText,     // NUL-terminated
  kDxfBinaryReal,     // 64-bit IEEE
  kDxfBinaryInt16,
  kDxfBinaryInt32,
  kDxfBinaryInt64,
  kDxfBinaryFlag,   // one byte
  kDxfBinaryChunk,  // a length byte and that many bytes (310-319, 1004)
};

constexpr int32_t kDxfTypedCodes = 1072;  // 0 to 1071

constexpr DxfBinaryType DxfBinaryTypeRule(int32_t c) {
  if ((c >= 310 && c <= 319) || c == 1004) return kDxfBinaryChunk;
  if ((c >= 0 && c <= 9) || (c >= 100 && c <= 102) || c == 105 || (c >= 300 && c <= 369) ||
      (c >= 390 && c <= 399) || (c >= 410 && c <= 419) || (c >= 430 && c <= 439) ||
      (c >= 470 && c <= 481) || c == 999 || (c >= 1000 && c <= 1009)) {
    return kDxfBinaryText;
  }
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
      (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059)) {
    return kDxfBinaryReal;
  }
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
      (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070)) {
    return kDxfBinaryInt16;
  }
  if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071) {
    return kDxfBinaryInt32;
  }
  if (c >= 160 && c <= 169) return kDxfBinaryInt64;
  if (c >= 290 && c <= 299) return kDxfBinaryFlag;
  return kDxfBinaryUntyped;
}

struct DxfBinaryTypeTable {
  DxfBinaryType type[kDxfTypedCodes];
};

constexpr DxfBinaryTypeTable MakeDxfBinaryTypeTable() {
  DxfBinaryTypeTable table{};
  for (int32_t c = 0; c < kDxfTypedCodes; ++c) table.type[c] = DxfBinaryTypeRule(c);
  return table;
}

constexpr DxfBinaryTypeTable kDxfBinaryTypes = MakeDxfBinaryTypeTable();

inline DxfBinaryType DxfBinaryTypeOf(int32_t code) {
  return code >= 0 && code < kDxfTypedCodes ? kDxfBinaryTypes.type[code] : kDxfBinaryUntyped;
}

template <typename Int>
Int DxfLoadLittle(const unsigned char* p) {
  Int value;
  std::memcpy(&value, p, sizeof value);  // both targets are little-endian x86
  return value;
}

// The binary form of data[0, size), told by the group after the sentinel: 16-bit codes
// when it reads as a 16-bit code 0 (the 0/SECTION that starts a drawing) or 999 (a
// comment), else codes of one byte (where the same bytes would be a code 0 with an empty
// value, which starts no section, or a code 231, which has no value type);
// kDxfTextGroups without the whole sentinel.
inline int32_t DxfBinaryFormOf(const char* data, uint32_t size) {
  if (data == nullptr || size < kDxfBinarySentinelSize ||
      std::memcmp(data, kDxfBinarySentinel, kDxfBinarySentinelSize) != 0) {
    return kDxfTextGroups;
  }
  const uint32_t at = kDxfBinarySentinelSize;
  if (size - at < 2) return kDxfBinaryByteCodes;
  const int32_t code = DxfLoadLittle<int16_t>(reinterpret_cast<const unsigned char*>(data + at));
  return code == 0 || code == 999 ? kDxfBinaryWordCodes : kDxfBinaryByteCodes;
}

// Where one group lies: its code and type, its value's offset and length (a text's
// without its NUL, a chunk's without its length byte), and the offset of the next group.
struct DxfBinarySpan {
  int32_t code;
  DxfBinaryType type;
  uint32_t value;
  uint32_t length;
  uint32_t next;
};

enum DxfBinaryFind : int32_t {
  kDxfBinaryFound = 0,
  kDxfBinaryCut = 1,      // the data end before the group does
  kDxfBinaryNoValue = 2,  // its code has no value type
};

// Finds the group at data[start] (start < size).
inline int32_t DxfFindBinaryGroup(int32_t form, const unsigned char* data, uint32_t size,
                                  uint32_t start, DxfBinarySpan* span) {
  uint32_t at = start;
  int32_t code = data[at];
  if (form == kDxfBinaryWordCodes || code == 255) {
    if (form != kDxfBinaryWordCodes) ++at;
    if (size - at < 2) return kDxfBinaryCut;
    code = DxfLoadLittle<int16_t>(data + at);
    at += 2;
  } else {
    ++at;
  }
  const DxfBinaryType type = DxfBinaryTypeOf(code);
  const uint32_t left = size - at;
  uint32_t length = 0;
  uint32_t skip = 0;  // bytes of the value beyond `length`
  switch (type) {
    case kDxfBinaryUntyped: return kDxfBinaryNoValue;
    case kDxfBinaryText: {
      const void* end = std::memchr(data + at, 0, left);
      if (end == nullptr) return kDxfBinaryCut;
      length = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - (data + at));
      skip = 1;
      break;
    }
    case kDxfBinaryReal: length = 8; break;
    case kDxfBinaryInt16: length = 2; break;
    case kDxfBinaryInt32: length = 4; break;
    case kDxfBinaryInt64: length = 8; break;
    case kDxfBinaryFlag: length = 1; break;
    case kDxfBinaryChunk:
      if (left < 1) return kDxfBinaryCut;
      length = data[at];
      ++at;
      break;
  }
  if (size - at < length + skip) return kDxfBinaryCut;
  span->code = code;
  span->type = type;
  span->value = at;
  span->length = length;
  span->next = at + length + skip;
  return kDxfBinaryFound;
}

// The decimal digits of `value` and a NUL at out (21 bytes at the most); the length.
inline uint32_t DxfWriteDecimal(char* out, int64_t value) {
  char digits[20];
  int n = 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude <= UINT32_MAX) {  // 32-bit division: a call on i386 for 64 bits
    uint32_t small = static_cast<uint32_t>(magnitude);
    do {
      digits[n++] = static_cast<char>('0' + small % 10);
      small /= 10;
    } while (small != 0);
  } else {
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  char* p = out;
  if (value < 0) *p++ = '-';
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return static_cast<uint32_t>(p - out);
}

// The value of a group found at span as the text form writes it, and a NUL, at out (room
// bytes, at least 512): a text as it stands (its first room - 1 bytes, as a line reader
// keeps a long line), an integer as its decimal digits, a chunk as its hexadecimal digits;
// a real as nothing (its bits are the value: DxfLoadLittle<double>). The length.
inline uint32_t DxfBinaryValueText(const unsigned char* data, const DxfBinarySpan& span, char* out,
                                   uint32_t room) {
  const unsigned char* p = data + span.value;
  switch (span.type) {
    case kDxfBinaryText: {
      const uint32_t keep = span.length < room - 1 ? span.length : room - 1;
      std::memcpy(out, p, keep);
      out[keep] = '\0';
      return keep;
    }
    case kDxfBinaryInt16: return DxfWriteDecimal(out, DxfLoadLittle<int16_t>(p));
    case kDxfBinaryInt32: return DxfWriteDecimal(out, DxfLoadLittle<int32_t>(p));
    case kDxfBinaryInt64: return DxfWriteDecimal(out, DxfLoadLittle<int64_t>(p));
    case kDxfBinaryFlag: return DxfWriteDecimal(out, *p);
    case kDxfBinaryChunk: {
      constexpr char kHexDigits[] = "0123456789ABCDEF";
      for (uint32_t i = 0; i < span.length; ++i) {  // at most 255 bytes: 510 digits
        out[2 * i] = kHexDigits[p[i] >> 4];
        out[2 * i + 1] = kHexDigits[p[i] & 15];
      }
      out[2 * span.length] = '\0';
      return 2 * span.length;
    }
    default: out[0] = '\0'; return 0;
  }
}
