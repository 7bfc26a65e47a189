// The kit's line readers: line ends, long lines, NULs, lenient numbers, the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> AllLines(const std::string& data) {
  FileBuff b = MemoryBuff(data);
  std::vector<std::string> lines;
  char text[kDxfValueSize];
  while (GetStringToRtn(&b, text, kDxfValueSize)) lines.emplace_back(text);
  return lines;
}

TEST(LineReaders, LineEnds) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      // line ends
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\n\n", {"", ""}},
      // the last line
      {"no final end", "a\nlast", {"a", "last"}},
      {"empty data", "", {}},
      // byte-order mark, only at the very start
      {"bom",
       "\xEF\xBB\xBF"
       "0\nX\n",
       {"0", "X"}},
      {"bom alone", "\xEF\xBB\xBF", {}},
      {"bom later",
       "a\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllLines(c.data), c.lines);
  }
}

TEST(LineReaders, LongLineIsCutAndTheRestSkipped) {
  for (size_t n : {4094u, 4095u, 4096u, 10000u}) {
    SCOPED_TRACE(n);
    std::string data = std::string(n, 'x') + "\nnext\n";
    std::vector<std::string> lines = AllLines(data);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), n < 4095 ? n : 4095u);
    EXPECT_EQ(lines[1], "next");
  }
}

TEST(LineReaders, NulInsideALineEndsTheText) {
  std::string data("ab\0cd\nef\n", 9);
  std::vector<std::string> lines = AllLines(data);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ab");
  EXPECT_EQ(lines[1], "ef");
}

TEST(LineReaders, SmallBufferIsNeverOverrun) {
  std::string data = "abcdef\n";
  FileBuff b = MemoryBuff(data);
  char text[4] = {'?', '?', '?', '?'};
  ASSERT_EQ(GetStringToRtn(&b, text, 3), 1);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(text[3], '?');
  EXPECT_EQ(b.readPos, 7u);
}

TEST(LineReaders, NumbersAreLenient) {
  struct Case {
    const char* line;
    int32_t value;
  } cases[] = {
      // clang-format off
      {"0", 0},       {"  10", 10},       {"10  ", 10},         {"\t-5", -5},
      {"+7", 7},      {"12abc", 12},      {"abc", 0},           {"", 0},
      {"-", 0},       {"2147483647", INT32_MAX},                {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},         {"-99999999999999999999", INT32_MIN},
      {"999999999999999999999999", INT32_MAX},                  {" 1 2", 1},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string data = std::string(c.line) + "\n";
    FileBuff b = MemoryBuff(data);
    int32_t value = -12345;
    ASSERT_EQ(GetNumberToRtn(&b, &value), 1);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(b.readPos, data.size());
  }
}

TEST(LineReaders, EndOfData) {
  std::string data = "5";
  FileBuff b = MemoryBuff(data);
  int32_t value = 0;
  EXPECT_EQ(GetNumberToRtn(&b, &value), 1);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(GetNumberToRtn(&b, &value), 0);
  char text[8];
  EXPECT_EQ(GetStringToRtn(&b, text, 8), 0);
  FileBuff none = MemoryBuff(data);
  none.data = nullptr;
  EXPECT_EQ(GetNumberToRtn(&none, &value), 0);
}

}  // namespace
