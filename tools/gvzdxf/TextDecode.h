// Texts of a drawing as a person reads them: 8-bit bytes of a code page turned into UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Windows code page numbers; 65001 is UTF-8.
constexpr int kCodePageShiftJis = 932;
constexpr int kCodePageWestern = 1252;
constexpr int kCodePageUtf8 = 65001;

// The code page a $DWGCODEPAGE value names ("ANSI_932", "DOS850", ...), or 0.
int CodePageOfName(const std::string& name);
// The code page of a font's character set (128 Shift-JIS, 0 Western, ...).
int CodePageOfCharSet(uint8_t charSet);
// Drawings of version AC1021 and later are UTF-8 whatever $DWGCODEPAGE says.
constexpr int kFirstUtf8Version = 1021;

// kCodePageUtf8 for a $ACADVER value of AC1021 or later, else 0.
int CodePageOfVersion(const std::string& version);
// The code page the texts of a DXF file are in, as the plug-in reads its HEADER section:
// UTF-8 when it gives a $ACADVER of AC1021 or later, else the page its $DWGCODEPAGE names,
// else Shift-JIS; 0 when the file cannot be read.
int ReadDrawingCodePage(const std::string& fileName);

// The bytes in UTF-8. A byte (or byte pair) that the code page does not define becomes
// U+FFFD; nothing else changes. An unknown code page is read as Western European.
std::string DecodeToUtf8(const char* bytes, size_t size, int codePage);

// Replaces the drawing's escapes in UTF-8 text by what they stand for: \U+XXXX by that
// character (two escapes of a surrogate pair, or \U+0001XXXX, by one above U+FFFF);
// %%d, %%p and %%c by the degree, plus-minus and diameter signs, %%% by a percent sign;
// the underline and overline switches %%u and %%o are dropped.
std::string ExpandSpecialCodes(const std::string& utf8);

// DecodeToUtf8, then ExpandSpecialCodes: the text as it is drawn.
std::string DecodeDxfText(const char* bytes, size_t size, int codePage);

// Appends code point cp in UTF-8; one that is not a character becomes U+FFFD.
void AppendUtf8(std::string* out, uint32_t cp);
