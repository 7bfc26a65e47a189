// ReadGroup and FindSection.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
