// The codes a drawing's texts write characters with, as both the MTEXT scanner and gvzdxf
// read them: %%d, %%p, %%c and %%% (the degree, plus-minus, diameter and percent signs),
// the switches %%u and %%o (underline and overline, which stand for no character), and
// \U+XXXX (a character by its code point: two such escapes of a surrogate pair make one,
// and some writers put a character above U+FFFF as eight digits, \U+0001F600).
#pragma once

#include <cstdint>

constexpr uint32_t kDxfDegreeSign = 0x00B0;
constexpr uint32_t kDxfPlusMinusSign = 0x00B1;
constexpr uint32_t kDxfDiameterSign = 0x2300;

// The character of the code %%<letter>, or 0 when it has none (a switch, or no code).
inline uint32_t DxfPercentCodeChar(char letter) {
  switch (letter) {
    case 'd':
    case 'D': return kDxfDegreeSign;
    case 'p':
    case 'P': return kDxfPlusMinusSign;
    case 'c':
    case 'C': return kDxfDiameterSign;
    case '%': return '%';
    default: return 0;
  }
}

// Whether %%<letter> is the underline or the overline switch.
inline int DxfIsPercentSwitch(char letter) {
  return letter == 'u' || letter == 'U' || letter == 'o' || letter == 'O';
}

// Whether c is the letter of a \U+ escape.
inline int DxfIsUnicodeEscapeLetter(char c) { return c == 'U' || c == 'u'; }

// The value of a hexadecimal digit, or -1.
inline int DxfHexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A \U+ escape has four digits; when they read 0001 to 0010, four more may follow, and the
// eight then make one character above U+FFFF.
constexpr int kDxfUnicodeDigits = 4;
constexpr int kDxfLongUnicodeDigits = 8;
inline int DxfUnicodeEscapeMayGoOn(uint32_t fourDigits) {
  return fourDigits >= 0x1 && fourDigits <= 0x10;
}

inline int DxfIsHighSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
inline int DxfIsLowSurrogate(uint32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }
// The character of a high and a low surrogate.
inline uint32_t DxfJoinSurrogates(uint32_t high, uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
