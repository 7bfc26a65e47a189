// Code pages to UTF-8 and the drawing's codes, one character at a time, so that a byte the
// page does not define costs one U+FFFD and never the rest of the text.
#include <string>

#include "reader/text/TextCodes.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

std::string DecodeUtf8(const char* bytes, size_t size) {
  std::string out;
  out.reserve(size);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size;) {
    uint32_t cp = 0;
    const int length = DxfDecodeUtf8(s + i, size - i, &cp);
    if (length == 0) {
      AppendUtf8(&out, kReplacement);
      ++i;
    } else {
      out.append(bytes + i, static_cast<size_t>(length));
      i += static_cast<size_t>(length);
    }
  }
  return out;
}

// The \U+XXXX escape at in[i] (TextCodes.h): its length (0 when there is none) and code
// point.
size_t UnicodeEscape(const std::string& in, size_t i, uint32_t* cp) {
  auto hex = [&](size_t from, int digits, uint32_t* value) {
    if (from + static_cast<size_t>(digits) > in.size()) return false;
    *value = 0;
    for (size_t k = from; k < from + static_cast<size_t>(digits); ++k) {
      const int digit = DxfHexDigitValue(in[k]);
      if (digit < 0) return false;
      *value = (*value << 4) | static_cast<uint32_t>(digit);
    }
    return true;
  };
  constexpr size_t kPrefix = 3;  // "\U+"
  if (i + 2 >= in.size() || in[i] != '\\' || !DxfIsUnicodeEscapeLetter(in[i + 1]) ||
      in[i + 2] != '+' || !hex(i + kPrefix, kDxfUnicodeDigits, cp)) {
    return 0;
  }
  uint32_t low = 0;
  if (DxfUnicodeEscapeMayGoOn(*cp) &&
      hex(i + kPrefix + kDxfUnicodeDigits, kDxfLongUnicodeDigits - kDxfUnicodeDigits, &low)) {
    *cp = (*cp << 16) | low;
    return kPrefix + kDxfLongUnicodeDigits;
  }
  return kPrefix + kDxfUnicodeDigits;
}

}  // namespace

void AppendUtf8(std::string* out, uint32_t cp) {
  char bytes[kDxfMaxCharBytes];
  int n = DxfEncodeChar(cp, kDxfCodePageUtf8, bytes);
  if (n == 0) n = DxfEncodeChar(kReplacement, kDxfCodePageUtf8, bytes);
  out->append(bytes, static_cast<size_t>(n));
}

std::string DecodeToUtf8(const char* bytes, size_t size, int codePage) {
  if (codePage == kDxfCodePageUtf8) return DecodeUtf8(bytes, size);
  const DxfCodePageTable* table = DxfFindCodePageTable(codePage);
  if (table == nullptr) {
    codePage = kDxfCodePageWestern;
    table = DxfFindCodePageTable(codePage);
  }
  std::string out;
  out.reserve(size);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size;) {
    if (s[i] < 0x80) {
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    size_t length = static_cast<size_t>(DxfCharLength(codePage, s[i]));
    const uint32_t code = length == 2 && i + 1 < size ? s[i] * 0x100u + s[i + 1] : s[i];
    const uint32_t cp = i + length <= size ? DxfTableChar(table, code) : 0;
    if (cp == 0) {
      AppendUtf8(&out, kReplacement);
      // A rejected pair whose second byte is ASCII keeps that byte as a character.
      if (length == 2 && (i + 1 >= size || s[i + 1] < 0x80)) length = 1;
    } else {
      AppendUtf8(&out, cp);
    }
    i += length;
  }
  return out;
}

std::string ExpandSpecialCodes(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  const size_t n = in.size();
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    if (size_t length = UnicodeEscape(in, i, &cp)) {
      // The two halves of a surrogate pair, escaped one after the other, are one character.
      uint32_t low = 0;
      const size_t lowLength = DxfIsHighSurrogate(cp) ? UnicodeEscape(in, i + length, &low) : 0;
      if (lowLength != 0 && DxfIsLowSurrogate(low)) {
        cp = DxfJoinSurrogates(cp, low);
        length += lowLength;
      }
      AppendUtf8(&out, cp == 0 ? kReplacement : cp);
      i += length;
      continue;
    }
    if (in[i] == '%' && i + 2 < n && in[i + 1] == '%') {
      const char letter = in[i + 2];
      cp = DxfPercentCodeChar(letter);
      if (cp != 0 || DxfIsPercentSwitch(letter)) {
        if (cp != 0) AppendUtf8(&out, cp);
        i += 3;
        continue;
      }
    }
    out.push_back(in[i]);
    ++i;
  }
  return out;
}

std::string DecodeDxfText(const char* bytes, size_t size, int codePage) {
  return ExpandSpecialCodes(DecodeToUtf8(bytes, size, codePage));
}
