// gvzdxf's DXF scanner: the groups it gives are those the plug-in reads through the kit's
// line readers, from memory and from files read in chunks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/gvzdxf/GroupSource.h"

namespace {

struct Group {
  int32_t code;
  std::string value;
  int32_t line;
  bool operator==(const Group& o) const {
    return code == o.code && value == o.value && line == o.line;
  }
};

std::ostream& operator<<(std::ostream& out, const Group& g) {
  return out << "{" << g.code << ", \"" << g.value << "\", line " << g.line << "}";
}

std::vector<Group> Scanned(GroupSource* source, const GroupCodes& codes = GroupCodes::All()) {
  std::vector<Group> groups;
  ScannedGroup g;
  while (source->Next(&g, codes)) groups.push_back(Group{g.code, std::string(g.value), g.line});
  return groups;
}

std::vector<Group> ScannedText(const std::string& text) {
  return Scanned(TextGroupSource(text).get());
}

// The groups the plug-in's group reader takes: a code line and a value line through the
// kit's readers, 999 comments passed over.
std::vector<Group> KitGroups(const std::string& text) {
  FileBuff b = MemoryBuff(text);
  std::vector<Group> groups;
  char value[kDxfValueSize];
  int32_t code = 0;
  int32_t line = 0;
  while (GetNumberToRtn(&b, &code)) {
    const int32_t codeLine = ++line;
    if (!GetStringToRtn(&b, value, kDxfValueSize)) break;
    ++line;
    if (code != 999) groups.push_back(Group{code, value, codeLine});
  }
  return groups;
}

TEST(GroupSource, LineEndsCodesAndComments) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Group> groups;
  } cases[] = {
      {"lf", "0\nLINE\n8\nA\n", {{0, "LINE", 1}, {8, "A", 3}}},
      {"cr lf", "0\r\nLINE\r\n8\r\nA\r\n", {{0, "LINE", 1}, {8, "A", 3}}},
      {"lone cr", "0\rLINE\r8\rA\r", {{0, "LINE", 1}, {8, "A", 3}}},
      {"mixed, no last end", "0\r\nLINE\n8\rA", {{0, "LINE", 1}, {8, "A", 3}}},
      {"cr cr lf", "0\r\r\n8\nA", {{0, "", 1}, {8, "A", 3}}},
      {"a code without its value", "0\nLINE\n8\n", {{0, "LINE", 1}}},
      {"byte-order mark", "\xEF\xBB\xBF  0\nSECTION\n", {{0, "SECTION", 1}}},
      {"comments anywhere",
       "999\nmade by hand\n0\nSECTION\n999\n0\n2\nENTITIES\n",
       {{0, "SECTION", 3}, {2, "ENTITIES", 7}}},
      // Codes as the kit reads a number line; values as they stand.
      {"lenient codes",
       "  10\na\n0 \nb\n\nc\n+2\nd\nx\ne\n-5\n f \n",
       {{10, "a", 1}, {0, "b", 3}, {0, "c", 5}, {2, "d", 7}, {0, "e", 9}, {-5, " f ", 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScannedText(c.text), c.groups);
    EXPECT_EQ(KitGroups(c.text), c.groups);
    // Followed by more, the same lines take the path for lines in the middle of a file.
    const std::string longer = c.text + "\n999\n" + std::string(40, '-') + "\n0\nEOF\n";
    EXPECT_EQ(ScannedText(longer), KitGroups(longer));
  }
}

TEST(GroupSource, KeepsWhatThePluginKeepsOfALongValue) {
  const std::string text = "1\n" + std::string(5000, 'v') + "\n0\nEOF\n";
  std::vector<Group> groups = ScannedText(text);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].value, std::string(4095, 'v'));
  EXPECT_EQ(groups, KitGroups(text));
}

TEST(GroupSource, GivesOnlyTheCodesAskedFor) {
  const std::string text =
      Dxf({"0", "LINE", "8", "0", "10", "1", "999", "x", "2", "N", "0", "EOF"});
  EXPECT_EQ(Scanned(TextGroupSource(text).get(), GroupCodes{0, 2}),
            (std::vector<Group>{{0, "LINE", 1}, {2, "N", 9}, {0, "EOF", 11}}));
}

// A set copied and grown asks for its own codes, though the source judged a code line for
// the set it came from (the passed-over scan's proxy graphics after a HEADER's group 160).
TEST(GroupSource, ASetGrownFromAnotherGivesItsOwnCodes) {
  const std::string text =
      Dxf({"92", "1", "0", "A", "92", "2", "0", "EOF", "999", std::string(40, '-').c_str()});
  const GroupCodes names{0, 2};
  GroupCodes withSizes = names;
  withSizes.Add(92);
  std::unique_ptr<GroupSource> source = TextGroupSource(text);
  ScannedGroup g;
  ASSERT_TRUE(source->Next(&g, names));
  EXPECT_EQ(g.value, "A");
  ASSERT_TRUE(source->Next(&g, withSizes));
  EXPECT_EQ(g.code, 92);
  EXPECT_EQ(g.value, "2");
}

// Random text of the bytes that matter (digits, blanks, signs, CR and LF) gives the kit's
// groups, short lines and long, in memory and through a file.
TEST(GroupSource, AgreesWithTheKitOnRandomText) {
  std::mt19937 random(23);
  const std::string alphabet = "0000122999  \t+-x\r\r\n\n\n\n";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
      const size_t length = random() % 8 == 0 ? random() % 60 : random() % 5;
      for (size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
      text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    if (random() % 4 == 0) text = "\xEF\xBB\xBF" + text;
    SCOPED_TRACE(text);
    ASSERT_EQ(ScannedText(text), KitGroups(text));
  }
}

// A file is read in chunks of 1 MiB: lines that cross a chunk's end, a CR LF split by it,
// a lone CR as its last byte and a line longer than a chunk come out whole.
TEST(GroupSource, FilesReadInChunksGiveTheSameGroups) {
  constexpr size_t kChunk = size_t{1} << 20;
  std::mt19937 random(5);
  for (const char* end : {"\r\n", "\r", "\n"}) {
    for (size_t shift : {0u, 1u, 2u, 17u}) {
      SCOPED_TRACE(std::string(end == std::string("\r") ? "cr" : "crlf or lf") + ", shift " +
                   std::to_string(shift));
      std::string text;
      // Short groups up to just before the first chunk's end, then one ending across it.
      while (text.size() + 40 < kChunk - shift) {
        text += " 10\n" + std::to_string(random() % 100000) + "\r\n";
      }
      text += "  1\n" + std::string(kChunk - 1 - shift - text.size() - 4, 'x') + end;
      text += "0\nSECTION\n1\n" + std::string(kChunk + 5000, 'y') + "\n0\nEOF";
      TempFile file(text);
      std::vector<Group> fromFile = Scanned(OpenGroupSource(file.path()).get());
      ASSERT_EQ(fromFile, ScannedText(text));
      ASSERT_EQ(fromFile, KitGroups(text));
    }
  }
}

TEST(GroupSource, OpensOnlyRegularFiles) {
  EXPECT_EQ(OpenGroupSource("/nonexistent/drawing.dxf"), nullptr);
  EXPECT_EQ(OpenGroupSource("/tmp"), nullptr);
}

}  // namespace
