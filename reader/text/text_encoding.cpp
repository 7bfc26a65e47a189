// Code pages of drawings: names, versions, and one character at a time in either direction.
#include <cstring>

#include "reader/text/TextEncoding.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `name` starts with `prefix`, case-insensitively; the rest is at *rest.
int HasPrefix(const char* name, const char* prefix, const char** rest) {
  // `prefix` must be given in capitals, since only `name` is folded. A name shorter than the
  // prefix fails at its own terminator, so nothing past its end is read.
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (Upper(name[i]) != prefix[i]) return 0;
  }
  *rest = name + i;
  return 1;
}

int SameName(const char* name, const char* upper) {
  const char* rest = nullptr;
  return HasPrefix(name, upper, &rest) && *rest == '\0';
}

// The number that is all of `digits` (1 to 6 of them), or 0.
int32_t WholeNumber(const char* digits) {
  int32_t value = 0;
  int n = 0;
  for (; digits[n] != '\0'; ++n) {
    // A seventh digit is refused, so `value` stays at 999999 or less and cannot overflow. "1252"
    // gives 1252, while "932A" and an empty string give 0.
    if (digits[n] < '0' || digits[n] > '9' || n == 6) return 0;
    value = value * 10 + (digits[n] - '0');
  }
  return value;
}

constexpr int32_t kCodePageJohab = 1361;

// Ranges differ by page: in Shift-JIS the bytes 0xA0 to 0xDF between the two ranges stand alone.
// Single-byte pages have no lead bytes and take the default.
int IsLeadByte(int32_t codePage, unsigned char b) {
  switch (codePage) {
    case kDxfCodePageShiftJis: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case kCodePageJohab:
      return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return 0;
  }
}

int EncodeUtf8(uint32_t cp, char* out) {
  // Surrogates and values past U+10FFFF have no UTF-8 form; `out` is left untouched for them.
  // Otherwise `out` needs room for up to 4 bytes: U+20AC becomes E2 82 AC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

int32_t DxfVersionNumber(const char* value) {
  if (value[0] != 'A' || value[1] != 'C') return 0;
  int32_t number = 0;
  for (int i = 2; i < 6; ++i) {
    // A value that is too short stops here at its terminator, so `value[6]` is read only when six
    // characters precede it. "AC1021" gives 1021.
    if (value[i] < '0' || value[i] > '9') return 0;
    number = number * 10 + (value[i] - '0');
  }
  // What follows the four digits (trailing blanks, say) must not be another digit.
  return (value[6] >= '0' && value[6] <= '9') ? 0 : number;
}

int32_t DxfCodePageOfName(const char* name) {
  const char* rest = nullptr;
  if (HasPrefix(name, "ANSI_", &rest) || HasPrefix(name, "DOS", &rest) ||
      HasPrefix(name, "CP", &rest)) {
    // Once a prefix matches, the number alone decides: "dos850" gives 850, and a rest that is not
    // a number gives 0.
    return WholeNumber(rest);
  }
  if (SameName(name, "UTF8") || SameName(name, "UTF-8")) return kDxfCodePageUtf8;
  if (SameName(name, "BIG5")) return 950;
  if (SameName(name, "GB2312") || SameName(name, "GBK")) return 936;
  if (SameName(name, "KSC5601")) return 949;
  if (SameName(name, "SJIS") || SameName(name, "SHIFT_JIS")) return kDxfCodePageShiftJis;
  return 0;
}

// The version outranks the named page: from the first UTF-8 version on, `dwgCodePage` is ignored.
// In older drawings 0 counts as no page named and falls back to Shift-JIS.
int32_t DxfTextCodePageOf(int32_t acadVersion, int32_t dwgCodePage) {
  if (acadVersion >= kDxfFirstUtf8Version) return kDxfCodePageUtf8;
  if (dwgCodePage != 0) return dwgCodePage;
  return kDxfCodePageShiftJis;
}

int32_t DxfTextCodePage(const DxfReadState* state) {
  return DxfTextCodePageOf(state->acadVersion, state->dwgCodePage);
}

// Judges by the lead byte alone; the bytes after it may still be missing or wrong. Bytes that
// cannot start a UTF-8 sequence, such as 0x80 or 0xC0, count as 1, which DxfDecodeUtf8 relies on
// to refuse them.
int DxfCharLength(int32_t codePage, unsigned char lead) {
  if (codePage == kDxfCodePageUtf8) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
  }
  return IsLeadByte(codePage, lead) ? 2 : 1;
}

// Meaningful only after a lead byte: in the double-byte pages a follow byte may equal an ASCII
// character, as 0x5C, the backslash, does.
int DxfIsFollowByte(int32_t codePage, unsigned char b) {
  if (codePage == kDxfCodePageUtf8) return (b & 0xC0) == 0x80;
  if (codePage == kCodePageJohab) return b >= 0x31 && b != 0x7F && b != 0x80 && b != 0xFF;
  return b >= 0x40 && b != 0x7F && b != 0xFF;
}

int32_t DxfCodePageOfCharSet(uint8_t charSet) {
  switch (charSet) {
    case 128: return kDxfCodePageShiftJis;
    case 129: return 949;  // Hangul
    case 130: return kCodePageJohab;
    case 134: return 936;   // simplified Chinese
    case 136: return 950;   // traditional Chinese
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    default: return kDxfCodePageWestern;
  }
}

// Needs at least one byte, because `s[0]` is read before `n` is compared. Returns the bytes used,
// or 0 for a malformed or cut-off sequence.
int DxfDecodeUtf8(const unsigned char* s, size_t n, uint32_t* cp) {
  const int length = DxfCharLength(kDxfCodePageUtf8, s[0]);
  if (length == 1) {
    *cp = s[0];
    return s[0] < 0x80;
  }
  if (n < static_cast<size_t>(length)) return 0;
  // The mask keeps the lead byte's payload: for length 3 it is 0x0F, so E2 82 AC builds 0x2, 0x82,
  // then 0x20AC.
  uint32_t value = s[0] & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (s[i] & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // `kLeast` is indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes must
  // reach.
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return length;
}

// Returns the bytes written, at most 4 for UTF-8 and 2 for other pages, or 0 when the page lacks
// the character.
int DxfEncodeChar(uint32_t cp, int32_t codePage, char* out) {
  if (codePage == kDxfCodePageUtf8) return EncodeUtf8(cp, out);
  if (cp == 0) return 0;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  const DxfCodePageTable* table = DxfFindCodePageTable(codePage);
  if (table == nullptr || cp > 0xFFFF) return 0;
  if (table->pairs == nullptr) {
    for (int i = 0; i < 128; ++i) {
      // The index is the byte less 0x80, so a match at 5 writes 0x85. If a character occurs twice,
      // the lower byte wins.
      if (table->upper[i] == cp) {
        out[0] = static_cast<char>(0x80 + i);
        return 1;
      }
    }
    return 0;
  }
  // The pairs are in the order of their characters.
  uint32_t low = 0;
  uint32_t high = table->pairCount;
  while (low < high) {
    uint32_t mid = low + (high - low) / 2;
    if (table->pairs[mid].character < cp) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // The search ends at the first pair not below `cp`, which is `pairCount` when all are below;
  // that must be tested before the pair is read.
  if (low == table->pairCount || table->pairs[low].character != cp) return 0;
  uint32_t code = table->pairs[low].code;
  if (code < 0x100) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  // The lead byte goes first: code 0x8140 is written as 0x81, 0x40.
  out[0] = static_cast<char>(code >> 8);
  out[1] = static_cast<char>(code & 0xFF);
  return 2;
}

// A double-byte `code` holds the lead byte in its high eight bits, as DxfEncodeChar splits it. 0
// means no character, or no table for the page.
uint32_t DxfDecodeChar(uint32_t code, int32_t codePage) {
  if (code < 0x80) return code;
  const DxfCodePageTable* table = DxfFindCodePageTable(codePage);
  return table != nullptr ? DxfTableChar(table, code) : 0;
}

uint32_t DxfTableChar(const DxfCodePageTable* table, uint32_t code) {
  if (code < 0x80) return code;
  if (code < 0x100) return table->upper[code - 0x80];
  const uint32_t lead = code >> 8;
  const uint32_t trail = code & 0xFF;
  if (table->rows == nullptr || lead < 0x80 || lead > 0xFF || trail < table->firstTrail) return 0;
  // Row numbers start at 1, so that 0 can mark a lead byte without a row.
  const uint32_t row = table->leadRows[lead - 0x80];
  if (row == 0) return 0;
  // Rows omit the trails below `firstTrail`. With `firstTrail` 0x40 a row has 192 entries, so row
  // 2 and trail 0x41 read entry 193.
  return table->rows[(row - 1) * (0x100 - table->firstTrail) + (trail - table->firstTrail)];
}
