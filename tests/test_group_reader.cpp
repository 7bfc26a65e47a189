// ReadGroup and FindSection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(GroupReader, ReadsCodeAndValue) {
  std::string data = Dxf({"  10", "1.5", "0", "LINE"});
  StateHolder state;
  KitBuff kit(data);
  FileBuff& b = *kit.get();
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  EXPECT_EQ(state->group.code, 10);
  EXPECT_STREQ(state->group.value, "1.5");
  EXPECT_EQ(b.groupStart, 0u);
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  EXPECT_EQ(state->group.code, 0);
  EXPECT_STREQ(state->group.value, "LINE");
  SetErrorStatus(0);
  EXPECT_EQ(ReadGroup(state.get(), &b), 0);
  EXPECT_EQ(GetErrorStatus(), 2);
  EXPECT_EQ(kit.StopLine(), 4);
}

TEST(GroupReader, PushBackRereadsTheGroup) {
  std::string data = Dxf({"8", "WALLS", "62", "3"});
  StateHolder state;
  FileBuff b = MemoryBuff(data);
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  b.readPos = b.groupStart;
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  EXPECT_EQ(state->group.code, 62);
  EXPECT_STREQ(state->group.value, "3");
}

TEST(GroupReader, CommentsArePassedOver) {
  std::string data = Dxf({"999", "a comment", "999", "another", "0", "SECTION"});
  StateHolder state;
  FileBuff b = MemoryBuff(data);
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  EXPECT_EQ(state->group.code, 0);
  EXPECT_STREQ(state->group.value, "SECTION");
  // groupStart is the group after the comments, so a push-back does not read them again.
  EXPECT_EQ(data.compare(b.groupStart, 2, "0\n"), 0);
}

TEST(GroupReader, FileEndingAfterACodeLine) {
  std::string data = "0\nSECTION\n2";
  StateHolder state;
  KitBuff kit(data);
  FileBuff& b = *kit.get();
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  SetErrorStatus(0);
  EXPECT_EQ(ReadGroup(state.get(), &b), 0);
  EXPECT_EQ(GetErrorStatus(), 2);
  EXPECT_EQ(kit.StopLine(), 3);
}

struct SectionCase {
  const char* name;
  std::string data;
  const char* wanted;
  int found;
  const char* firstInside;  // value of the first group read after the name group
  int32_t line;             // where reading stopped: the end, or that first group's value
};

TEST(FindSection, Cases) {
  const SectionCase cases[] = {
      {"found", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE"}), "ENTITIES", 1, "LINE", 6},
      {"lower case is another name", Dxf({"0", "SECTION", "2", "entities", "0", "EOF"}), "ENTITIES",
       0, nullptr, 6},
      {"code 5 before the name, found at the second SECTION",
       Dxf({"0", "SECTION", "5", "1A", "0", "SECTION", "2", "HEADER", "9", "$X"}), "HEADER", 1,
       "$X", 10},
      {"the name under another code than 2 is none",
       Dxf({"0", "SECTION", "3", "HEADER", "0", "ENDSEC", "0", "EOF"}), "HEADER", 0, nullptr, 8},
      {"a SECTION taken as the name group is not examined again",
       Dxf({"0", "SECTION", "0", "SECTION", "2", "HEADER", "0", "ENDSEC"}), "HEADER", 0, nullptr,
       8},
      {"a comment before the name group",
       Dxf({"0", "SECTION", "999", "note", "2", "BLOCKS", "0", "ENDSEC"}), "BLOCKS", 1, "ENDSEC",
       8},
      {"absent", Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}), "TABLES", 0,
       nullptr, 8},
      {"blanks around the code", Dxf({"  0", "SECTION", "  2", "TABLES", "  0", "TABLE"}), "TABLES",
       1, "TABLE", 6},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    KitBuff kit(c.data);
    FileBuff& b = *kit.get();
    SetErrorStatus(0);
    ASSERT_EQ(FindSection(state.get(), c.wanted, &b), c.found);
    if (c.found == 0) {
      EXPECT_EQ(GetErrorStatus(), 2);
      EXPECT_EQ(kit.StopLine(), c.line);
      continue;
    }
    EXPECT_EQ(state->group.code, 2);
    EXPECT_STREQ(state->group.value, c.wanted);
    ASSERT_EQ(ReadGroup(state.get(), &b), 1);
    EXPECT_STREQ(state->group.value, c.firstInside);
    EXPECT_EQ(kit.StopLine(), c.line);
  }
}

TEST(FindSection, FindsTheFirstOfTwoAlsoAfterReadingPastIt) {
  std::string data = Dxf({"0", "SECTION", "2", "HEADER", "9", "$FIRST", "0", "ENDSEC", "0",
                          "SECTION", "2", "HEADER", "9", "$SECOND", "0", "ENDSEC"});
  StateHolder state;
  FileBuff b = MemoryBuff(data);
  ASSERT_EQ(FindSection(state.get(), "ENTITIES", &b), 0);  // reads to the end
  ASSERT_EQ(FindSection(state.get(), "HEADER", &b), 1);
  ASSERT_EQ(ReadGroup(state.get(), &b), 1);
  EXPECT_STREQ(state->group.value, "$FIRST");
}

// The optional search looks for the bytes "SECTION" ahead sixteen places at a time: found
// at every offset from the start of the data, and not fooled by words that only begin
// with S and have an N six bytes on.
TEST(FindSection, OptionalSearchFindsTheSectionWordAtEveryOffset) {
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const std::string comment = "SxxxxxN SECTIO" + std::string(static_cast<size_t>(k), 'x');
    const std::string present =
        Dxf({"999", comment.c_str(), "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC"});
    const std::string decoys =
        Dxf({"999", comment.c_str(), "0", "SECTIOn", "2", "BLOCKS", "0", "SxxxxxN"});
    StateHolder found;
    FileBuff b = MemoryBuff(present);
    EXPECT_EQ(FindOptionalSection(found.get(), "BLOCKS", &b), 1);
    StateHolder absent;
    FileBuff c = MemoryBuff(decoys);
    EXPECT_EQ(FindOptionalSection(absent.get(), "BLOCKS", &c), 0);
  }
}

// What one search leaves behind.
struct SearchResult {
  int found;
  int32_t error;
  int32_t code;
  std::string value;
  uint32_t readPos;
  uint32_t groupStart;
  int32_t line;  // the line the kit reports once the buffer is freed
};

struct Search {
  const char* name;
  bool optional;  // FindOptionalSection, as the load driver searches HEADER, TABLES, BLOCKS
};

// Runs searches[0..last] on one state and one buffer and gives what the last one left.
SearchResult RunSearches(const std::string& data, const std::vector<Search>& searches,
                         size_t last) {
  StateHolder state;
  KitBuff kit(data);
  FileBuff& b = *kit.get();
  SearchResult r{};
  for (size_t i = 0; i <= last; ++i) {
    SetErrorStatus(0);
    const Search& s = searches[i];
    r.found = s.optional ? FindOptionalSection(state.get(), s.name, &b)
                         : FindSection(state.get(), s.name, &b);
  }
  r.error = GetErrorStatus();
  r.code = state->group.code;
  r.value = state->group.value;
  r.readPos = b.readPos;
  r.groupStart = b.groupStart;
  r.line = kit.StopLine();
  return r;
}

// Every search of a load's sequence leaves what a single search from the beginning of the
// data leaves: the sections passed by earlier searches are found where they start, an
// absent one reads to the end as it always did. An optional search for an absent section
// may stop early and is held to its return and error alone.
TEST(FindSection, LaterSearchesLeaveWhatASearchFromTheBeginningLeaves) {
  struct Drawing {
    const char* name;
    std::string data;
  };
  // clang-format off
  const Drawing drawings[] = {
      {"all four", Dxf({"0", "SECTION", "2", "HEADER", "9", "$X", "0", "ENDSEC", "0", "SECTION",
        "2", "TABLES", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0",
        "SECTION", "2", "ENTITIES", "0", "LINE", "0", "ENDSEC", "0", "EOF"})},
      {"no BLOCKS", Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2",
        "TABLES", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0",
        "0", "ENDSEC", "0", "EOF"})},
      {"BLOCKS after ENTITIES", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "0",
        "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "0", "ENDSEC", "0", "EOF"})},
      {"a SECTION inside HEADER", Dxf({"0", "SECTION", "2", "HEADER", "0", "SECTION", "2",
        "BLOCKS", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "ENDSEC"})},
      {"names under other codes", Dxf({"0", "SECTION", "5", "HEADER", "0", "SECTION", "0",
        "SECTION", "2", "TABLES", "0", "SECTION", "2", "HEADER", "0", "EOF"})},
      {"twice each", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "0", "SECTION", "2",
        "HEADER", "9", "$A", "0", "SECTION", "2", "ENTITIES", "0", "LINE", "0", "SECTION", "2",
        "HEADER", "9", "$B"})},
      {"SECTION as other values", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8",
        "SECTION", "0", "SECTION", "3", "BLOCKS", "0", "ENDSEC", "0", "EOF"})},
      {"comments", Dxf({"999", "c", "0", "SECTION", "999", "d", "2", "TABLES", "0", "ENDSEC",
        "0", "SECTION", "999", "e", "2", "ENTITIES", "0", "ENDSEC", "999", "f"})},
      {"ends after a code line", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0",
        "SECTION", "2"})},
      {"ends after SECTION", Dxf({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0",
        "SECTION"})},
      {"ends without a line end", "0\nSECTION\n2\nENTITIES\n0\nEOF"},
      {"byte-order mark", "\xEF\xBB\xBF" + Dxf({"0", "SECTION", "2", "BLOCKS", "0", "ENDSEC",
        "0", "SECTION", "2", "ENTITIES", "0", "EOF"})},
      {"no sections", Dxf({"0", "LINE", "10", "1"})},
      {"one line", "0\n"},
  };
  // clang-format on
  const std::vector<Search> sequences[] = {
      {{"HEADER", true}, {"TABLES", true}, {"BLOCKS", true}, {"ENTITIES", false}},
      {{"ENTITIES", false},
       {"HEADER", false},
       {"BLOCKS", true},
       {"BLOCKS", false},
       {"TABLES", true},
       {"ENTITIES", false}},
      {{"BLOCKS", true},
       {"OBJECTS", false},
       {"TABLES", false},
       {"HEADER", true},
       {"HEADER", false}},
  };
  for (const Drawing& d : drawings) {
    for (const std::vector<Search>& sequence : sequences) {
      for (size_t k = 0; k < sequence.size(); ++k) {
        SCOPED_TRACE(std::string(d.name) + ", search " + std::to_string(k) + " for " +
                     sequence[k].name);
        SearchResult got = RunSearches(d.data, sequence, k);
        SearchResult want = RunSearches(d.data, {{sequence[k].name, false}}, 0);
        EXPECT_EQ(got.found, want.found);
        EXPECT_EQ(got.error, want.error);
        if (sequence[k].optional && got.found == 0) continue;
        EXPECT_EQ(got.code, want.code);
        EXPECT_EQ(got.value, want.value);
        EXPECT_EQ(got.readPos, want.readPos);
        EXPECT_EQ(got.groupStart, want.groupStart);
        EXPECT_EQ(got.line, want.line);
      }
    }
  }
}

}  // namespace
