// The encoding of a drawing's texts, and characters written in it. A drawing of version
// AC1021 or later is UTF-8 whatever $DWGCODEPAGE says; an older one is in the code page
// $DWGCODEPAGE names. The reader keeps the bytes of the texts it copies, and writes the
// texts it composes (MTEXT lines and the like) in the same encoding, so that every text of
// one image is in one encoding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/DxfRecords.h"

constexpr int32_t kDxfCodePageUtf8 = 65001;
constexpr int32_t kDxfCodePageShiftJis = 932;
constexpr int32_t kDxfCodePageWestern = 1252;
constexpr int32_t kDxfFirstUtf8Version = 1021;  // AC1021
constexpr int kDxfMaxCharBytes = 4;             // bytes of one character, at the most

// The number of a $ACADVER value ("AC1021" gives 1021: "AC" and four digits), or 0 when
// it is not one.
int32_t DxfVersionNumber(const char* value);

// The Windows code page a $DWGCODEPAGE value names ("ANSI_1252", "DOS850", "UTF8", ...),
// case-insensitively, or 0 when it names none.
int32_t DxfCodePageOfName(const char* name);

// The code page a drawing's texts are in, from what its header gives (the number of
// $ACADVER and the page $DWGCODEPAGE names, 0 for none): UTF-8 from AC1021 on, else the
// page of $DWGCODEPAGE, else Shift-JIS, the character set the image's font declares.
int32_t DxfTextCodePageOf(int32_t acadVersion, int32_t dwgCodePage);
// That of the drawing being read.
int32_t DxfTextCodePage(const DxfReadState* state);

// The code page of a font's character set (128 Shift-JIS, 204 Cyrillic, ...); Western
// European for any other.
int32_t DxfCodePageOfCharSet(uint8_t charSet);

// The bytes of the character that starts with `lead`: 1 to 4 in UTF-8, 2 after a lead
// byte of a double-byte page, else 1.
int DxfCharLength(int32_t codePage, unsigned char lead);

// Whether b may follow a first byte of a character: a continuation byte in UTF-8, a trail
// byte in a double-byte page (0x40 and above; from 0x31 in Johab).
int DxfIsFollowByte(int32_t codePage, unsigned char b);

// The UTF-8 character at s (n >= 1 bytes there): its length and code point, or 0 when the
// bytes are not one (a stray or missing continuation byte, an overlong form, a surrogate,
// a value past U+10FFFF).
int DxfDecodeUtf8(const unsigned char* s, size_t n, uint32_t* cp);

// Writes code point cp in the page into out (room for kDxfMaxCharBytes) and returns the
// number of bytes, or 0 when the page has no such character (nothing is written then).
int DxfEncodeChar(uint32_t cp, int32_t codePage, char* out);

// The character of `code` in the page: one byte, or a lead byte times 256 plus a trail
// byte in a double-byte page; 0 when the page has none.
uint32_t DxfDecodeChar(uint32_t code, int32_t codePage);

// What is known of a page (code_page_tables.cpp, written by a script), in both directions.
struct DxfCodePair {
  uint16_t character;  // the code point
  uint16_t code;       // its byte, or lead byte * 256 + trail byte
};
struct DxfCodePageTable {
  int32_t codePage;
  const uint16_t* upper;     // the characters of the single bytes 0x80..0xFF, or 0
  const DxfCodePair* pairs;  // double-byte page: its characters above ASCII, in order
  uint32_t pairCount;
  const uint8_t* leadRows;  // double-byte page: for bytes 0x80..0xFF, 1 + their row, or 0
  const uint16_t* rows;     // a row per lead byte: the characters of its trail bytes, or 0
  uint32_t firstTrail;      // the trail byte a row starts with (its rows end at 0xFF)
};
// The table of the page, or null when the page is known only as ASCII.
const DxfCodePageTable* DxfFindCodePageTable(int32_t codePage);

// DxfDecodeChar in a page's table.
uint32_t DxfTableChar(const DxfCodePageTable* table, uint32_t code);
