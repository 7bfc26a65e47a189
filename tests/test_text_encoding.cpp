// Characters in the code pages of drawings: names, versions, and both directions.
#include <gtest/gtest.h>

#include <string>

#include "reader/text/TextEncoding.h"

namespace {

TEST(TextEncoding, NamesVersionsAndCharacterSets) {
  struct Case {
    const char* name;
    int32_t page;
  };
  const Case cases[] = {
      // clang-format off
      {"ANSI_1252", 1252}, {"ansi_932", 932},  {"DOS850", 850},   {"CP1251", 1251},
      {"UTF8", 65001},     {"utf-8", 65001},   {"BIG5", 950},     {"GB2312", 936},
      {"KSC5601", 949},    {"SJIS", 932},      {"ANSI_", 0},      {"ANSI_12a", 0},
      {"KLINGON", 0},      {"", 0},            {"ANSI_1234567", 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DxfCodePageOfName(c.name), c.page);
  }
  EXPECT_EQ(DxfVersionNumber("AC1009"), 1009);
  EXPECT_EQ(DxfVersionNumber("AC1032"), 1032);
  EXPECT_EQ(DxfVersionNumber("AC10"), 0);
  EXPECT_EQ(DxfVersionNumber("AC1015 "), 1015);
  EXPECT_EQ(DxfVersionNumber("AC10150"), 0);
  EXPECT_EQ(DxfVersionNumber("R12"), 0);
  EXPECT_EQ(DxfTextCodePageOf(1021, 1252), kDxfCodePageUtf8);
  EXPECT_EQ(DxfTextCodePageOf(1018, 1251), 1251);
  EXPECT_EQ(DxfTextCodePageOf(1009, 0), kDxfCodePageShiftJis);
  EXPECT_EQ(DxfCodePageOfCharSet(128), 932);
  EXPECT_EQ(DxfCodePageOfCharSet(204), 1251);
  EXPECT_EQ(DxfCodePageOfCharSet(0), 1252);
}

// Where a character starts and how long it is: the lead bytes of the double-byte pages at
// the edges of their ranges, and the first bytes of UTF-8.
TEST(TextEncoding, CharacterLengths) {
  struct Case {
    int32_t page;
    unsigned char lead;
    int length;
  };
  const Case cases[] = {
      // clang-format off
      {932, 0x80, 1}, {932, 0x81, 2}, {932, 0x9F, 2}, {932, 0xA0, 1}, {932, 0xDF, 1},
      {932, 0xE0, 2}, {932, 0xFC, 2}, {932, 0xFD, 1}, {936, 0x80, 1}, {936, 0x81, 2},
      {936, 0xFE, 2}, {936, 0xFF, 1}, {1361, 0x83, 1}, {1361, 0x84, 2}, {1361, 0xD3, 2},
      {1361, 0xD4, 1}, {1361, 0xF9, 2}, {1361, 0xFA, 1}, {1252, 0x81, 1},
      {kDxfCodePageUtf8, 0x7F, 1}, {kDxfCodePageUtf8, 0x80, 1}, {kDxfCodePageUtf8, 0xC1, 1},
      {kDxfCodePageUtf8, 0xC2, 2}, {kDxfCodePageUtf8, 0xDF, 2}, {kDxfCodePageUtf8, 0xE0, 3},
      {kDxfCodePageUtf8, 0xEF, 3}, {kDxfCodePageUtf8, 0xF0, 4}, {kDxfCodePageUtf8, 0xF4, 4},
      {kDxfCodePageUtf8, 0xF5, 1},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.lead));
    EXPECT_EQ(DxfCharLength(c.page, c.lead), c.length);
  }
  EXPECT_TRUE(DxfIsFollowByte(932, 0x40));
  EXPECT_FALSE(DxfIsFollowByte(932, 0x3F));
  EXPECT_FALSE(DxfIsFollowByte(932, 0x7F));
  EXPECT_TRUE(DxfIsFollowByte(1361, 0x31));
  EXPECT_FALSE(DxfIsFollowByte(1361, 0x80));
}

TEST(TextEncoding, Utf8Characters) {
  struct Case {
    const char* bytes;
    int length;  // 0: not a character
    uint32_t cp;
  };
  const Case cases[] = {
      {"A", 1, 'A'},
      {"\xC2\x80", 2, 0x80},
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xC0\x80", 0, 0},          // overlong
      {"\xE0\x9F\xBF", 0, 0},      // overlong
      {"\xF0\x8F\xBF\xBF", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xE6\x97", 0, 0},          // cut short
      {"\xE6\x97"
       "A",
       0, 0},  // broken off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    uint32_t cp = 0;
    const std::string bytes = c.bytes;
    EXPECT_EQ(
        DxfDecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &cp),
        c.length);
    if (c.length != 0) {
      EXPECT_EQ(cp, c.cp);
    }
  }
}

std::string Encoded(uint32_t cp, int32_t page) {
  char bytes[kDxfMaxCharBytes];
  int n = DxfEncodeChar(cp, page, bytes);
  return std::string(bytes, static_cast<size_t>(n));
}

TEST(TextEncoding, CharactersInPages) {
  struct Case {
    uint32_t cp;
    int32_t page;
    const char* bytes;  // empty: the page has no such character
  };
  const Case cases[] = {
      {'A', 1252, "A"},
      {0xC4, 1252, "\xC4"},
      {0x20AC, 1252, "\x80"},
      {0x0416, 1252, ""},
      {0x0416, 1251, "\xC6"},
      {0x03A9, 1253, "\xD9"},  // Greek Omega
      {0x00C4, 850, "\x8E"},
      {0x0E01, 874, "\xA1"},  // Thai
      {0x65E5, 932, "\x93\xFA"},
      {0xFF71, 932, "\xB1"},  // half-width katakana: one byte
      {0x00C4, 932, ""},
      {0x4E2D, 936, "\xD6\xD0"},
      {0xD55C, 949, "\xC7\xD1"},  // Hangul
      {0x4E2D, 950, "\xA4\xA4"},
      {0x1F600, 932, ""},
      {0x00E9, 737, ""},  // a page the encoder does not know: ASCII only
      {'z', 737, "z"},
      {0x1F600, kDxfCodePageUtf8, "\xF0\x9F\x98\x80"},
      {0xD800, kDxfCodePageUtf8, ""},
      {0x110000, kDxfCodePageUtf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cp) + " in " + std::to_string(c.page));
    EXPECT_EQ(Encoded(c.cp, c.page), c.bytes);
  }
}

TEST(TextEncoding, EveryCharacterOfTheTablesIsFoundBothWays) {
  // The encoder searches the pairs by halving: they must be in order for it to find each.
  for (int32_t page : {932, 936, 949, 950, 1361}) {
    SCOPED_TRACE(page);
    const DxfCodePageTable* table = DxfFindCodePageTable(page);
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->pairCount, 9000u);
    for (uint32_t i = 0; i < table->pairCount; ++i) {
      const DxfCodePair& pair = table->pairs[i];
      std::string bytes = Encoded(pair.character, page);
      uint32_t code = bytes.size() == 1 ? static_cast<unsigned char>(bytes[0])
                                        : static_cast<unsigned char>(bytes[0]) * 256u +
                                              static_cast<unsigned char>(bytes[1]);
      ASSERT_EQ(code, pair.code) << pair.character;
      ASSERT_EQ(DxfDecodeChar(pair.code, page), pair.character);
    }
  }
  // Codes of a character that is written with another code read as that character.
  EXPECT_EQ(DxfDecodeChar(0x8790, 932), 0x2252u);
  EXPECT_EQ(Encoded(0x2252, 932), "\x81\xE0");
  EXPECT_EQ(DxfDecodeChar(0x8540, 932), 0u);        // a lead byte without characters
  EXPECT_EQ(DxfDecodeChar(0x813F, 932), 0u);        // below the trail bytes
  EXPECT_EQ(DxfDecodeChar(0xE031, 1361), 0x4F3Du);  // Johab's trail bytes start at 0x31
  for (int32_t page : {437, 850, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(page);
    ASSERT_NE(DxfFindCodePageTable(page), nullptr);
    for (uint32_t code = 0x80; code < 0x100; ++code) {
      uint32_t cp = DxfDecodeChar(code, page);
      if (cp != 0) {
        ASSERT_EQ(Encoded(cp, page), std::string(1, static_cast<char>(code)));
      }
    }
  }
}

}  // namespace
