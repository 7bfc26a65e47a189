// Binary DXF: a sentinel, then groups of a code and a value whose type follows from the
// code. A group becomes what the kit's line readers make of the same group in a text
// file: a text as it stands, an integer as its decimal digits, a chunk of bytes as its
// hexadecimal digits; a real is kept as read, in the group's `real`.
#include <cstring>

#include "plugin/DxfErrors.h"
#include "reader/DxfReader.h"

namespace {

// "AutoCAD Binary DXF", CR LF, SUB and NUL: the first 22 bytes of the file.
constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr uint32_t kSentinelSize = sizeof kSentinel;  // with its NUL

enum ValueType : unsigned char {
  kNoValue,  // not a code of any value type: what follows cannot be found
  kText,     // NUL-terminated
  kReal,     // 64-bit IEEE
  kInt16,
  kInt32,
  kInt64,
  kFlag,   // one byte
  kChunk,  // a length byte and that many bytes
};

constexpr int32_t kTypedCodes = 1072;  // 0 to 1071

constexpr ValueType TypeOfCode(int32_t c) {
  if (c == 310 || (c > 310 && c <= 319) || c == 1004) return kChunk;
  if ((c >= 0 && c <= 9) || (c >= 100 && c <= 102) || c == 105 || (c >= 300 && c <= 369) ||
      (c >= 390 && c <= 399) || (c >= 410 && c <= 419) || (c >= 430 && c <= 439) ||
      (c >= 470 && c <= 481) || c == 999 || (c >= 1000 && c <= 1009)) {
    return kText;
  }
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
      (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059)) {
    return kReal;
  }
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
      (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070)) {
    return kInt16;
  }
  if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071) {
    return kInt32;
  }
  if (c >= 160 && c <= 169) return kInt64;
  if (c >= 290 && c <= 299) return kFlag;
  return kNoValue;
}

struct TypeTable {
  ValueType type[kTypedCodes];
};

constexpr TypeTable MakeTypeTable() {
  TypeTable table{};
  for (int32_t c = 0; c < kTypedCodes; ++c) table.type[c] = TypeOfCode(c);
  return table;
}

constexpr TypeTable kTypes = MakeTypeTable();

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of the little-endian bytes at p.
template <typename Int>
Int LoadLittle(const unsigned char* p) {
  Int value;
  std::memcpy(&value, p, sizeof value);  // both targets are little-endian x86
  return value;
}

// The decimal digits of `value` and a NUL, as a text file writes an integer.
void WriteInteger(char* out, int64_t value) {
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
  if (value < 0) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = '\0';
}

// Where the group at readPos begins: a read from the start passes over the sentinel.
inline uint32_t GroupOffset(const FileBuff& buffer) {
  return buffer.readPos < kSentinelSize ? kSentinelSize : buffer.readPos;
}

}  // namespace

int32_t TellBinaryForm(FileBuff* buffer) {
  if (buffer->data == nullptr || buffer->size < kSentinelSize ||
      std::memcmp(buffer->data, kSentinel, kSentinelSize) != 0) {
    NoteDataRead(buffer, 0);
    return kDxfTextGroups;
  }
  NoteDataRead(buffer, kSentinelSize);
  // The first group is 0/SECTION: a code of one byte is 0 and then the text, a code of 16
  // bits is two bytes 0 (one-byte code 0 with an empty value would start no section).
  const uint32_t at = kSentinelSize;
  if (buffer->size - at >= 2 && buffer->data[at] == 0 && buffer->data[at + 1] == 0) {
    return kDxfBinaryWordCodes;
  }
  return kDxfBinaryByteCodes;
}

int BinaryDataLeft(const FileBuff& buffer) {
  return buffer.data != nullptr && GroupOffset(buffer) < buffer.size;
}

int32_t TakeBinaryGroup(int32_t form, FileBuff* buffer, DxfGroup* group) {
  if (!BinaryDataLeft(*buffer)) return kDxfCannotGoOn;
  const auto* data = reinterpret_cast<const unsigned char*>(buffer->data);
  const uint32_t size = buffer->size;
  const uint32_t start = GroupOffset(*buffer);
  NoteDataRead(buffer, start);
  uint32_t at = start;
  int32_t code = data[at];
  if (form == kDxfBinaryWordCodes || code == 255) {
    if (form != kDxfBinaryWordCodes) ++at;
    if (size - at < 2) return kDxfCannotGoOn;
    code = LoadLittle<int16_t>(data + at);
    at += 2;
  } else {
    ++at;
  }
  const ValueType type = code >= 0 && code < kTypedCodes ? kTypes.type[code] : kNoValue;
  const unsigned char* p = data + at;
  const uint32_t left = size - at;
  char* value = group->value;
  group->realKnown = 0;
  switch (type) {
    case kNoValue: return kDxfBadFile;
    case kText: {
      const void* end = std::memchr(p, 0, left);
      if (end == nullptr) return kDxfCannotGoOn;
      const uint32_t length = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - p);
      // As the line reader keeps a long line: its first 4095 characters.
      const uint32_t keep = length < kDxfValueSize - 1 ? length : kDxfValueSize - 1;
      std::memcpy(value, p, keep);
      value[keep] = '\0';
      at += length + 1;
      break;
    }
    case kReal:
      if (left < 8) return kDxfCannotGoOn;
      group->real = LoadLittle<double>(p);
      group->realKnown = 1;
      value[0] = '\0';
      at += 8;
      break;
    case kInt16:
      if (left < 2) return kDxfCannotGoOn;
      WriteInteger(value, LoadLittle<int16_t>(p));
      at += 2;
      break;
    case kInt32:
      if (left < 4) return kDxfCannotGoOn;
      WriteInteger(value, LoadLittle<int32_t>(p));
      at += 4;
      break;
    case kInt64:
      if (left < 8) return kDxfCannotGoOn;
      WriteInteger(value, LoadLittle<int64_t>(p));
      at += 8;
      break;
    case kFlag:
      if (left < 1) return kDxfCannotGoOn;
      WriteInteger(value, *p);
      at += 1;
      break;
    case kChunk: {
      if (left < 1 || left - 1 < *p) return kDxfCannotGoOn;
      const uint32_t n = *p;  // at most 255 bytes: 510 digits
      for (uint32_t i = 0; i < n; ++i) {
        value[2 * i] = kHexDigits[p[1 + i] >> 4];
        value[2 * i + 1] = kHexDigits[p[1 + i] & 15];
      }
      value[2 * n] = '\0';
      at += 1 + n;
      break;
    }
  }
  group->code = code;
  buffer->readPos = at;
  return kDxfOk;
}
