// Texts of a drawing as a person reads them: 8-bit bytes of a code page turned into UTF-8,
// by the plug-in's own code pages and codes (reader/text), so that gvzdxf reads every
// character as the plug-in writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/text/TextEncoding.h"

// The code page the texts of a DXF file are in, as the plug-in reads its HEADER section:
// UTF-8 when it gives a $ACADVER of AC1021 or later, else the page its $DWGCODEPAGE names,
// else Shift-JIS; 0 when the file cannot be read.
int ReadDrawingCodePage(const std::string& fileName);

// The bytes in UTF-8. A byte (or byte pair) that the code page does not define becomes
// U+FFFD; nothing else changes. A page the plug-in knows only as ASCII is read as Western
// European.
std::string DecodeToUtf8(const char* bytes, size_t size, int codePage);

// Replaces the drawing's codes in UTF-8 text by what they stand for (reader/text/
// TextCodes.h): \U+XXXX by that character, %%d, %%p and %%c by the degree, plus-minus and
// diameter signs, %%% by a percent sign; the switches %%u and %%o are dropped.
std::string ExpandSpecialCodes(const std::string& utf8);

// DecodeToUtf8, then ExpandSpecialCodes: the text as it is drawn.
std::string DecodeDxfText(const char* bytes, size_t size, int codePage);

// Appends code point cp in UTF-8; one that is not a character becomes U+FFFD.
void AppendUtf8(std::string* out, uint32_t cp);
