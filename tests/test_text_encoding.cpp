// Characters in the code pages of drawings: names, versions, and both directions.
#include <gtest/gtest.h>

#include <string>

#include "reader/text/TextEncoding.h"

namespace {

TEST(TextEncoding, NamesAndVersions) {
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
  for (int32_t page : {932, 936, 949, 950}) {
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
      if (i % 97 == 0) {
        ASSERT_EQ(DxfDecodeChar(pair.code, page), pair.character);
      }
    }
  }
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
