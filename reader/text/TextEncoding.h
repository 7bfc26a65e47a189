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

// The bytes of the character that starts with `lead`: 1 to 4 in UTF-8, 2 after a lead
// byte of a double-byte page, else 1.
int DxfCharLength(int32_t codePage, unsigned char lead);

// Whether b may follow a first byte of a character: a continuation byte in UTF-8, a trail
// byte (0x40 and above) in a double-byte page.
int DxfIsFollowByte(int32_t codePage, unsigned char b);

// Writes code point cp in the page into out (room for kDxfMaxCharBytes) and returns the
// number of bytes, or 0 when the page has no such character (nothing is written then).
int DxfEncodeChar(uint32_t cp, int32_t codePage, char* out);

// The character of `code` in the page: one byte, or a lead byte times 256 plus a trail
// byte in a double-byte page; 0 when the page has none.
uint32_t DxfDecodeChar(uint32_t code, int32_t codePage);

// What the encoder knows of a page (code_page_tables.cpp, written by a script).
struct DxfCodePair {
  uint16_t character;  // the code point
  uint16_t code;       // its byte, or lead byte * 256 + trail byte
};
struct DxfCodePageTable {
  int32_t codePage;
  const uint16_t* upper;     // single-byte page: the character of bytes 0x80..0xFF, or 0
  const DxfCodePair* pairs;  // double-byte page: its characters above ASCII, in order
  uint32_t pairCount;
};
// The table of the page, or null when the encoder knows it only as ASCII.
const DxfCodePageTable* DxfFindCodePageTable(int32_t codePage);
