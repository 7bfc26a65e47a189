// The MTEXT scanner: content in pieces to lines of plain text in the drawing's code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/text/MtextScanner.h"
#include "reader/text/TextEncoding.h"

namespace {

// The lines of content given in pieces, as the groups 3 and 1 carry it.
// With a wrap width in text heights, the lines wrapped at it.
std::vector<std::string> Lines(const std::vector<std::string>& pieces,
                               int32_t codePage = kDxfCodePageUtf8, double wrap = 0.0) {
  DxfMtextScanner s;
  DxfInitMtextScanner(&s, codePage);
  DxfWrapMtext(&s, wrap);
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) {
    size_t at = 0;
    while (at < piece.size()) {
      at += DxfScanMtext(&s, piece.data() + at, piece.size() - at);
      if (s.lineEnded) lines.emplace_back(s.line);
    }
  }
  int more = 0;
  do {
    more = DxfFinishMtext(&s);
    lines.emplace_back(s.line);
  } while (more);
  return lines;
}

using Strings = std::vector<std::string>;

TEST(MtextScanner, FormatCodesAreDropped) {
  struct Case {
    const char* content;
    Strings lines;
  };
  const Case cases[] = {
      {"plain", {"plain"}},
      {"one\\Ptwo\\P\\Pfour", {"one", "two", "", "four"}},
      {"end\\P", {"end", ""}},
      {"\\fArial|b1|i0|c0|p34;Bold \\Fromans.shx;x", {"Bold x"}},
      {"\\H2.5;big \\H0.7x;small \\W0.8x;narrow \\Q15;slant \\T1.2;wide",
       {"big small narrow slant wide"}},
      {"\\A1;mid \\C1;red \\c16711680;blue", {"mid red blue"}},
      {"\\Lunder\\l \\Oover\\o \\Kstruck\\k", {"under over struck"}},
      {"{\\C3;green} {nested {braces}}", {"green nested braces"}},
      {"\\pxi-3,l4,t4;item", {"item"}},
      // clang-format off
      {"\\H3x", {""}},                              // a number without ';'
      {"\\H0.7X;big", {"big"}},                     // an upper-case X
      {"\\A1mid", {"mid"}},                         // ends at the first non-number
      {"a\\~b", {"a\xC2\xA0" "b"}},
      // clang-format on
      {"\\\\ \\{ \\}", {"\\ { }"}},
      {"\\S1/2; \\S3#4; \\S+0.1^ -0.2; \\S^2; \\S2^;", {"1/2 3/4 +0.1 -0.2 2 2"}},
      {"\\S1\\;2/3;", {"1;2/3"}},  // an escaped ';' inside a fraction
      {"\\S{a}/b;", {"{a}/b"}},
      {"tab^Iend^M ^ caret x^2", {"tab end ^caret x^2"}},
      {"5%dd x^", {"5%dd x^"}},  // a single '%', a '^' at the end
      {"above\\Xbelow^Jnext\\Ncolumn", {"above", "below", "next", "column"}},
      // The bytes of a binary drawing.
      {"tab\tend\r\nnext", {"tab end", "next"}},
      // clang-format off
      {"\\E \\", {"\\E \\"}},                       // not codes: they stand
      {"%%c10 %%d %%p %%% %%uU%%o %%x 5%", {"\xE2\x8C\x80" "10 \xC2\xB0 \xC2\xB1 % U %%x 5%"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Lines({c.content}), c.lines);
  }
}

TEST(MtextScanner, CharacterEscapesInTheDrawingsEncoding) {
  struct Case {
    const char* content;
    int32_t codePage;
    const char* line;
  };
  const Case cases[] = {
      {"\\U+00C4rger \\u+00e9", kDxfCodePageUtf8, "\xC3\x84rger \xC3\xA9"},
      {"\\U+00C4rger", 1252, "\xC4rger"},
      // clang-format off
      {"\\U+00C4rger", 932, "?rger"},                      // Shift-JIS has no A umlaut
      {"\\U+65E5\\U+672C", 932, "\x93\xFA\x96\x7B"},          // two kanji
      // clang-format on
      {"\\U+65E5", kDxfCodePageUtf8, "\xE6\x97\xA5"},
      {"\\U+65E5", 1252, "?"},
      // clang-format off
      {"\\U+0416", 1251, "\xC6"},                           // Cyrillic Zhe
      {"\\U+20AC", 1252, "\x80"},                           // the euro sign
      // clang-format on
      {"\\U+D83D\\U+DE00", kDxfCodePageUtf8, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\\U+0001F600", kDxfCodePageUtf8, "\xF0\x9F\x98\x80"},      // the long form
      {"\\U+0001F600", 1252, "?"},
      // clang-format off
      {"\\U+D83Dx \\U+DE00", kDxfCodePageUtf8, "?x ?"},      // halves alone
      {"\\U+0000 \\U+0009", 1252, "? ?"},                   // not characters of a text
      {"\\U+12G \\U+ \\Ux", kDxfCodePageUtf8, "\\U+12G \\U+ \\Ux"},  // broken: they stand
      {"\\U000C4", kDxfCodePageUtf8, "\\U000C4"},                   // no '+'
      {"\\U+00E9CAFE", kDxfCodePageUtf8, "\xC3\xA9" "CAFE"},    // four digits, then text
      {"\\U+0001F6x", kDxfCodePageUtf8, "?F6x"},            // no long form after all
      {"%%c %%d %%p", 1252, "\xD8 \xB0 \xB1"},              // no diameter sign in 1252
      // clang-format on
      {"%%c %%d %%p", 932, "? \x81\x8B \x81\x7D"},
      {"a\\~b", 932, "a b"},
      // clang-format off
      {"\\M+19286", 932, "\x92\x86"},                       // the drawing's own page
      {"\\M+19286", kDxfCodePageUtf8, "\xE4\xB8\xAD"},      // Shift-JIS 9286 is U+4E2D
      {"\\M+5D6D0", kDxfCodePageUtf8, "\xE4\xB8\xAD"},      // and so is GBK D6D0
      {"\\M+4B0A1 \\M+9x", kDxfCodePageUtf8, "\xEC\x8C\xB0 \\M+9x"},  // Johab; no page 9
      {"\\M+2A4A1 \\M+3B0A1", kDxfCodePageUtf8, "\xE4\xB8\x91 \xEA\xB0\x80"},  // Big5, Korean
      {"\\M+10041", 932, "A"},                            // one byte of the drawing's page
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content) + " in " + std::to_string(c.codePage));
    EXPECT_EQ(Lines({c.content}, c.codePage), Strings{c.line});
  }
}

TEST(MtextScanner, CodesRunAcrossPieces) {
  // Writers cut the content every 250 bytes, wherever that falls.
  // clang-format off
  EXPECT_EQ(Lines({"a\\", "Pb\\U+00", "C4\\fAri", "al;c%", "%d\\S1", "/2;"}),
            (Strings{"a", "b\xC3\x84" "c\xC2\xB0" "1/2"}));
  // clang-format on
  EXPECT_EQ(Lines({"\xE6\x97", "\xA5"}), Strings{"\xE6\x97\xA5"});
  EXPECT_EQ(Lines({"\x93", "\xFA"}, 932), Strings{"\x93\xFA"});
}

TEST(MtextScanner, DoubleByteCharactersAreNeverCodes) {
  // The trail bytes of these kanji are '\', '{' and '^' in ASCII.
  EXPECT_EQ(Lines({"\x95\x5CP\x8B\x7B\x88\x5E"}, 932), Strings{"\x95\x5CP\x8B\x7B\x88\x5E"});
  // A lead byte without its trail byte stands alone and the next byte is read as usual.
  EXPECT_EQ(Lines({"\x95%%dx"}, 932), Strings{"\x95\x81\x8Bx"});
  EXPECT_EQ(Lines({"\xE6\\Px"}), (Strings{"\xE6", "x"}));
}

// Where a character begins decides whether a '\' after it starts a code: at the edges of
// Shift-JIS's lead-byte ranges (0x81 to 0x9F, 0xE0 to 0xFC), and after broken UTF-8, whose
// bytes stand as they are.
TEST(MtextScanner, LeadByteEdgesAndBrokenUtf8) {
  struct Case {
    const char* content;
    int32_t codePage;
    Strings lines;
  };
  const Case cases[] = {
      // clang-format off
      {"\x80\\Px", 932, {"\x80", "x"}},
      {"\x81\\Px", 932, {"\x81\\Px"}},
      {"\x9F\\Px", 932, {"\x9F\\Px"}},
      {"\xA0\\Px", 932, {"\xA0", "x"}},
      {"\xDF\\Px", 932, {"\xDF", "x"}},
      {"\xE0\\Px", 932, {"\xE0\\Px"}},
      {"\xFC\\Px", 932, {"\xFC\\Px"}},
      {"\xFD\\Px", 932, {"\xFD", "x"}},
      {"\xC0\\Px", kDxfCodePageUtf8, {"\xC0", "x"}},                  // never a first byte
      {"\xE6\x97\\Px", kDxfCodePageUtf8, {"\xE6\x97", "x"}},         // cut short
      {"\xF0\x9F\x98\\Px", kDxfCodePageUtf8, {"\xF0\x9F\x98", "x"}},
      {"\xF5\x80\\Px", kDxfCodePageUtf8, {"\xF5\x80", "x"}},          // never a first byte
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Lines({c.content}, c.codePage), c.lines);
  }
}

TEST(MtextScanner, LongLinesKeepAWholePrefix) {
  // 1023 bytes fit; a character that would pass them is dropped with the rest of its line.
  std::string content = std::string(1022, 'a') + "\xE6\x97\xA5" + "b\\Pnext";
  Strings lines = Lines({content});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(1022, 'a'));
  EXPECT_EQ(lines[1], "next");
}

TEST(MtextScanner, WidthEstimate) {
  DxfMtextScanner s;
  DxfInitMtextScanner(&s, kDxfCodePageUtf8);
  std::string content = "ab\xE6\x97\xA5\\U+4E2D";  // two narrow, two wide characters
  DxfScanMtext(&s, content.data(), content.size());
  DxfFinishMtext(&s);
  EXPECT_DOUBLE_EQ(s.lineWidth, 3.0);
  // A double-byte page's characters are wide too.
  DxfInitMtextScanner(&s, 932);
  content = "ab\x93\xFA";
  DxfScanMtext(&s, content.data(), content.size());
  DxfFinishMtext(&s);
  EXPECT_DOUBLE_EQ(s.lineWidth, 2.0);
}

TEST(MtextScanner, WrapsBetweenWordsAtTheWidth) {
  // Widths in text heights: a narrow character is half of one, so 3 heights hold six.
  struct Case {
    std::vector<std::string> pieces;
    double wrap;
    Strings lines;
  };
  const Case cases[] = {
      {{"aaa bb cc"}, 3.0, {"aaa bb", "cc"}},
      {{"aaa  bb"}, 3.0, {"aaa", "bb"}},             // the spaces at a break go
      {{"aaaaaaaaa bb"}, 3.0, {"aaaaaaaaa", "bb"}},  // a long word stands alone
      {{"aa bbbbbbbbb cc"}, 3.0, {"aa", "bbbbbbbbb", "cc"}},
      {{"aa bb\\Pcc dd"}, 2.0, {"aa", "bb", "cc", "dd"}},
      {{"aa b", "b cc"}, 2.5, {"aa bb", "cc"}},  // across pieces
      {{"aa \\U+00B0C"},
       1.5,
       {"aa",
        "\xC2\xB0"
        "C"}},                      // a code carried whole
      {{"aa bb"}, 0.0, {"aa bb"}},  // no width, no wrap
      {{"\xE6\x97\xA5\xE6\x97\xA5 \xE6\x97\xA5"},
       2.5,
       {"\xE6\x97\xA5\xE6\x97\xA5", "\xE6\x97\xA5"}},
      // Long lines: the last character that fits and the first that does not.
      {{"aaaa bbbb cccc dddd"}, 9.5, {"aaaa bbbb cccc dddd"}},
      {{"aaaa bbbb cccc ddddd eeee ffff gggg"}, 9.5, {"aaaa bbbb cccc", "ddddd eeee ffff", "gggg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces[0]);
    EXPECT_EQ(Lines(c.pieces, kDxfCodePageUtf8, c.wrap), c.lines);
  }
  // A wide character that the page has not got is one byte as wide as a height.
  EXPECT_EQ(Lines({"\\U+65E5 \\U+65E5\\U+65E5"}, 1252, 3.0), (Strings{"?", "??"}));
  // A column break is told apart from other line ends.
  DxfMtextScanner s;
  DxfInitMtextScanner(&s, kDxfCodePageUtf8);
  std::string content = "a\\Nb\\Pc";
  size_t at = DxfScanMtext(&s, content.data(), content.size());
  EXPECT_EQ(s.columnBreak, 1);
  at += DxfScanMtext(&s, content.data() + at, content.size() - at);
  EXPECT_EQ(s.columnBreak, 0);
}

}  // namespace
