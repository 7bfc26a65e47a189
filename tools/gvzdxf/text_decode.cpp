// Code pages to UTF-8 and the drawing's special codes, through the system's converter
// (iconv, or MultiByteToWideChar on Windows) one character at a time, so that a byte it
// rejects costs one U+FFFD and never the rest of the text.
#include <cstring>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "tools/gvzdxf/TextDecode.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Lead bytes of the double-byte code pages; every other page is single-byte.
bool IsLeadByte(int codePage, unsigned char b) {
  switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// Length of the valid UTF-8 sequence at s (at most n bytes), or 0.
size_t Utf8SequenceLength(const unsigned char* s, size_t n, uint32_t* cp) {
  unsigned char b = s[0];
  size_t len;
  uint32_t value;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    value = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    value = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    value = b & 0x07u;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (s[i] & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMinimum[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *cp = value;
  return len;
}

std::string DecodeUtf8(const char* bytes, size_t size) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size;) {
    uint32_t cp = 0;
    size_t len = Utf8SequenceLength(s + i, size - i, &cp);
    if (len == 0) {
      AppendUtf8(&out, kReplacement);
      ++i;
    } else {
      out.append(bytes + i, len);
      i += len;
    }
  }
  return out;
}

// One character of a code page to UTF-8; false when the page does not define it.
class CharConverter {
 public:
  explicit CharConverter(int codePage) {
#if defined(_WIN32)
    codePage_ = codePage;
#else
    std::string name = "CP" + std::to_string(codePage);
    cd_ = iconv_open("UTF-8", name.c_str());
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      name = "WINDOWS-" + std::to_string(codePage);
      cd_ = iconv_open("UTF-8", name.c_str());
    }
    if (cd_ == reinterpret_cast<iconv_t>(-1)) cd_ = iconv_open("UTF-8", "CP1252");
#endif
  }
  ~CharConverter() {
#if !defined(_WIN32)
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
#endif
  }
  CharConverter(const CharConverter&) = delete;
  CharConverter& operator=(const CharConverter&) = delete;

  bool Convert(const char* bytes, size_t size, std::string* out) {
#if defined(_WIN32)
    wchar_t wide[4];
    int n = MultiByteToWideChar(static_cast<UINT>(codePage_), MB_ERR_INVALID_CHARS, bytes,
                                static_cast<int>(size), wide, 4);
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) {
      uint32_t unit = static_cast<uint16_t>(wide[i]);
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
        uint32_t low = static_cast<uint16_t>(wide[i + 1]);
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
      AppendUtf8(out, unit);
    }
    return true;
#else
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    char input[2];
    std::memcpy(input, bytes, size);
    char output[16];
    char* in = input;
    size_t inLeft = size;
    char* outPtr = output;
    size_t outLeft = sizeof output;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    size_t done = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
    if (done == static_cast<size_t>(-1) || inLeft != 0) return false;
    // What came out is UTF-8 of one character; check it all the same.
    size_t produced = sizeof output - outLeft;
    uint32_t cp = 0;
    const auto* u = reinterpret_cast<const unsigned char*>(output);
    if (produced == 0 || Utf8SequenceLength(u, produced, &cp) != produced) return false;
    out->append(output, produced);
    return true;
#endif
  }

 private:
#if defined(_WIN32)
  int codePage_;
#else
  iconv_t cd_;
#endif
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint32_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  return static_cast<uint32_t>(c - 'a' + 10);
}

}  // namespace

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string DecodeToUtf8(const char* bytes, size_t size, int codePage) {
  if (codePage == kCodePageUtf8) return DecodeUtf8(bytes, size);
  if (codePage <= 0) codePage = kCodePageWestern;
  std::string out;
  out.reserve(size);
  CharConverter converter(codePage);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size;) {
    if (s[i] < 0x80) {
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    size_t len = IsLeadByte(codePage, s[i]) ? 2 : 1;
    if (i + len > size || !converter.Convert(bytes + i, len, &out)) {
      AppendUtf8(&out, kReplacement);
      // A rejected pair whose second byte is ASCII keeps that byte as a character.
      if (len == 2 && i + 1 < size && s[i + 1] < 0x80) len = 1;
      i += (i + len > size) ? size - i : len;
      continue;
    }
    i += len;
  }
  return out;
}

namespace {

// The \U+XXXX escape at in[i]: its length (0 when there is none) and code point. Some
// writers put a character above U+FFFF as eight digits, \U+0001F600.
size_t UnicodeEscape(const std::string& in, size_t i, uint32_t* cp) {
  auto hex = [&](size_t from, size_t digits, uint32_t* value) {
    if (from + digits > in.size()) return false;
    *value = 0;
    for (size_t k = from; k < from + digits; ++k) {
      if (!IsHexDigit(in[k])) return false;
      *value = (*value << 4) | HexValue(in[k]);
    }
    return true;
  };
  if (i + 2 >= in.size() || in[i] != '\\' || (in[i + 1] != 'U' && in[i + 1] != 'u') ||
      in[i + 2] != '+' || !hex(i + 3, 4, cp)) {
    return 0;
  }
  uint32_t low = 0;
  if (*cp >= 0x1 && *cp <= 0x10 && hex(i + 7, 4, &low)) {
    *cp = (*cp << 16) | low;
    return 11;
  }
  return 7;
}

}  // namespace

std::string ExpandSpecialCodes(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  size_t n = in.size();
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    if (size_t length = UnicodeEscape(in, i, &cp)) {
      // The two halves of a surrogate pair, escaped one after the other, are one character.
      uint32_t low = 0;
      size_t lowLength = cp >= 0xD800 && cp <= 0xDBFF ? UnicodeEscape(in, i + length, &low) : 0;
      if (lowLength != 0 && low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        length += lowLength;
      }
      AppendUtf8(&out, cp == 0 ? kReplacement : cp);
      i += length;
      continue;
    }
    if (in[i] == '%' && i + 2 < n && in[i + 1] == '%') {
      char c = in[i + 2];
      cp = 0;
      switch (c) {
        case 'd':
        case 'D': cp = 0x00B0; break;  // degree sign
        case 'p':
        case 'P': cp = 0x00B1; break;  // plus-minus sign
        case 'c':
        case 'C': cp = 0x2300; break;  // diameter sign
        case '%': cp = '%'; break;
        case 'o':
        case 'O':
        case 'u':
        case 'U': i += 3; continue;
        default: break;
      }
      if (cp != 0) {
        AppendUtf8(&out, cp);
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
