// The kit's line readers: line ends, long lines, NULs, lenient numbers, the end, and the
// line number kept when a buffer is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kit/GvzKitHost.h"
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
      {"two bytes of a bom are data",
       "\xEF\xBB"
       "0\n",
       {"\xEF\xBB"
        "0"}},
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

// Random bytes of every kind that matters (line ends, blanks, signs, digits, NULs, the
// byte-order mark's bytes), read as numbers and texts into buffers of several sizes, from
// an exact-size copy so that no read past the data goes unseen under the sanitizer: each
// call gives what the rules give, line by line, and moves to the same place. Most lines
// here are short and not at the end, as in a drawing.
TEST(LineReaders, RandomDataReadsAsTheRulesSay) {
  const char alphabet[] = " \t\v-+0123456789012345678901234567899a\r\n\n\r\0\xEF\xBB\xBF";
  const int32_t sizes[] = {1, 2, 15, 16, 17, kDxfValueSize};
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    if (round % 7 == 0) data = "\xEF\xBB\xBF";
    const size_t n = random() % 160;
    for (size_t i = 0; i < n; ++i) data += alphabet[random() % (sizeof alphabet - 1)];
    std::vector<char> exact(data.begin(), data.end());
    FileBuff b{};
    b.data = exact.data();
    b.size = static_cast<uint32_t>(exact.size());
    uint32_t pos = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (;;) {
      SCOPED_TRACE(testing::Message() << "round " << round << " at " << pos);
      // The expected line: up to the first CR or LF; a CR LF ends it once.
      const bool more = pos < data.size();
      size_t end = more ? data.find_first_of("\r\n", pos) : pos;
      if (end == std::string::npos) end = data.size();
      size_t next = end < data.size() ? end + 1 : end;
      if (end < data.size() && data[end] == '\r' && next < data.size() && data[next] == '\n')
        ++next;
      const std::string line = data.substr(pos, end - pos);
      if (random() % 2 == 0) {
        int32_t value = -777;
        ASSERT_EQ(GetNumberToRtn(&b, &value), more ? 1 : 0);
        if (!more) break;
        // Blanks, a sign, digits: saturated to 32 bits.
        size_t i = line.find_first_not_of(" \t\v\f");
        int64_t want = 0;
        bool negative = false;
        if (i != std::string::npos && (line[i] == '-' || line[i] == '+'))
          negative = line[i++] == '-';
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
          want = std::min<int64_t>(want * 10 + (line[i] - '0'), INT64_C(1) << 40);
        if (negative) want = -want;
        want = std::max<int64_t>(std::min<int64_t>(want, INT32_MAX), INT32_MIN);
        EXPECT_EQ(value, want) << line;
      } else {
        const int32_t size = sizes[random() % (sizeof sizes / sizeof sizes[0])];
        std::vector<char> text(static_cast<size_t>(size) + 1, '?');
        ASSERT_EQ(GetStringToRtn(&b, text.data(), size), more ? 1 : 0);
        if (!more) break;
        const std::string kept = line.substr(0, static_cast<size_t>(size) - 1);
        EXPECT_EQ(std::string(text.data()), kept.substr(0, kept.find('\0')));
        EXPECT_EQ(text[static_cast<size_t>(size)], '?');  // nothing beyond the caller's size
      }
      ASSERT_EQ(b.readPos, next);
      pos = static_cast<uint32_t>(next);
    }
  }
}

// The line number of the last line read, for files of every kind of line end and of many
// lengths (the count steps over the data in blocks of 16 bytes and sums its counters
// every 4080 bytes: each length puts the line ends at other places in them), against the
// lines counted one by one.
TEST(LineReaders, LastLineNumberAfterTheBufferIsFreed) {
  const char* const ends[] = {"\n", "\r\n", "\r"};
  std::vector<int> sizes;
  for (int lines = 1; lines <= 40; ++lines) sizes.push_back(lines);
  sizes.push_back(3001);
  for (int lines : sizes) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += std::string(static_cast<size_t>((i * 7 + lines) % 5), 'x');
      text += ends[(i + lines) % 3];
    }
    // A CR and then an LF that starts the next line: one line end each.
    if (lines % 4 == 0) text += "\r\n";
    SCOPED_TRACE(lines);
    TempFile file(text);
    int32_t handle = DataFileReadOpen(file.path());
    ASSERT_NE(handle, -1);
    FileBuff b{};
    ASSERT_EQ(ReadDataFile(handle, &b, DataFileSize(handle)), 1);
    char value[kDxfValueSize];
    int32_t read = 0;
    while (GetStringToRtn(&b, value, kDxfValueSize)) ++read;
    FreeFileBuff(&b);
    DataFileClose(handle);
    EXPECT_EQ(GetLastLineNumber(), read);
  }
}

}  // namespace
