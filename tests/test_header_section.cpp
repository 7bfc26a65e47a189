// ReadHeaderSection and ReadHeaderPoint: the drawing's extents from the header.
#include <gtest/gtest.h>

#include <string>

#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kLow = -2147483648.0;  // the corners a load starts from
constexpr double kHigh = 2147483647.0;

// Reads `body` as a header section (the section's name group already read).
int ReadHeader(DxfReadState* state, const std::string& body) {
  FileBuff b = MemoryBuff(body);
  SetErrorStatus(0);
  return ReadHeaderSection(state, &b);
}

void ExpectPoint(const Pnt3d& p, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(p.x, x);
  EXPECT_DOUBLE_EQ(p.y, y);
  EXPECT_DOUBLE_EQ(p.z, z);
}

TEST(HeaderSection, BothCornersFixTheExtents) {
  // $EXTMIN gives no z, its groups come out of order, and the variable after it follows
  // without any group between: the pushed-back group is seen by the section loop.
  std::string body = Dxf({"9", "$ACADVER", "1", "AC1009", "9", "$EXTMIN", "20", "-2", "10",
                          "-1", "9", "$EXTMAX", "10", "100", "20", "50", "30", "7", "0",
                          "ENDSEC", "0", "EOF"});
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_EQ(state->extentsFixed, 1);
  ExpectPoint(state->extMin, -1, -2, 0);
  ExpectPoint(state->extMax, 100, 50, 7);
  EXPECT_EQ(state->group.code, 0);
  EXPECT_STREQ(state->group.value, "ENDSEC");
}

TEST(HeaderSection, OneCornerStartsTheWideningWithoutFixing) {
  std::string body = Dxf({"9", "$EXTMAX", "10", "40", "20", "30", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_EQ(state->extentsFixed, 0);
  ExpectPoint(state->extMax, 40, 30, 0);
  ExpectPoint(state->extMin, kHigh, kHigh, 0);
}

TEST(HeaderSection, LimitsAndColourAreReadButNotKept) {
  std::string body = Dxf({"9", "$LIMMIN", "10", "5", "20", "5", "9", "$LIMMAX", "10", "9",
                          "20", "9", "9", "$CECOLOR", "62", "3", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_EQ(state->extentsFixed, 0);
  ExpectPoint(state->extMin, kHigh, kHigh, 0);
  ExpectPoint(state->extMax, kLow, kLow, 0);
}

// Corners that do not make extents: the "not computed" marks that writers put into new
// drawings, and corners out of order.
struct UnusableCase {
  const char* name;
  const char *minX, *minY, *maxX, *maxY;
};

TEST(HeaderSection, UnusableCornersCountAsNotGiven) {
  const UnusableCase cases[] = {
      {"not computed", "1e+20", "1e+20", "-1e+20", "-1e+20"},
      {"x out of order", "10", "0", "5", "8"},
      {"y out of order", "0", "10", "5", "8"},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = Dxf({"9", "$EXTMIN", "10", c.minX, "20", c.minY, "9", "$EXTMAX", "10",
                            c.maxX, "20", c.maxY, "0", "ENDSEC"});
    StateHolder state;
    ASSERT_EQ(ReadHeader(state.get(), body), 1);
    EXPECT_EQ(state->extentsFixed, 0);
    ExpectPoint(state->extMin, kHigh, kHigh, 0);
    ExpectPoint(state->extMax, kLow, kLow, 0);
  }
}

TEST(HeaderSection, AnInfiniteCornerIsDroppedAndTheOtherStays) {
  std::string body = Dxf({"9", "$EXTMIN", "10", "-3", "20", "4", "9", "$EXTMAX", "10",
                          "1e400", "20", "8", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_EQ(state->extentsFixed, 0);
  ExpectPoint(state->extMin, -3, 4, 0);
  ExpectPoint(state->extMax, kLow, kLow, 0);
}

TEST(HeaderSection, ColourTakesTheEndsecAsItsValue) {
  // The ENDSEC after $CECOLOR is the colour's value group; the reading ends at the next.
  std::string body = Dxf({"9", "$CECOLOR", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "9",
                          "$EXTMIN", "10", "1", "20", "1", "9", "$EXTMAX", "10", "2", "20",
                          "2", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_EQ(state->extentsFixed, 1);
  ExpectPoint(state->extMax, 2, 2, 0);
}

struct FailureCase {
  const char* name;
  std::string body;
  int32_t error;
};

// Texts are UTF-8 from AC1021 on, or when $DWGCODEPAGE says so; a variable without its
// value group leaves the next variable to be read.
TEST(HeaderSection, TextEncodingFromVersionAndCodePage) {
  const struct {
    std::initializer_list<const char*> lines;
    int utf8;
  } cases[] = {
      {{"9", "$ACADVER", "1", "AC1009"}, 0},
      {{"9", "$ACADVER", "1", "AC1018"}, 0},
      {{"9", "$ACADVER", "1", "AC1021"}, 1},
      {{"9", "$ACADVER", "1", "AC1032"}, 1},
      {{"9", "$ACADVER", "1", "AC10210"}, 0},
      {{"9", "$DWGCODEPAGE", "3", "ANSI_1252"}, 0},
      {{"9", "$DWGCODEPAGE", "3", "utf-8"}, 1},
      {{"9", "$DWGCODEPAGE", "3", "UTF8"}, 1},
      {{"9", "$DWGCODEPAGE", "3", "ANSI_65001"}, 1},
      {{"9", "$ACADVER", "9", "$DWGCODEPAGE", "3", "UTF-8"}, 1},
      {{"9", "$ACADVER", "9", "$EXTMIN", "10", "1", "20", "2", "9", "$EXTMAX", "10", "3", "20",
        "4"}, 0},
  };
  for (const auto& c : cases) {
    std::string body = Dxf(c.lines) + Dxf({"0", "ENDSEC"});
    SCOPED_TRACE(body);
    StateHolder state;
    ASSERT_EQ(ReadHeader(state.get(), body), 1);
    EXPECT_EQ(state->textUtf8, c.utf8);
    EXPECT_STREQ(state->group.value, "ENDSEC");
  }
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), Dxf({"9", "$ACADVER", "9", "$EXTMIN", "10", "1", "20", "2",
                                         "9", "$EXTMAX", "10", "3", "20", "4", "0", "ENDSEC"})),
            1);
  EXPECT_EQ(state->extentsFixed, 1);
}

TEST(HeaderSection, Failures) {
  const FailureCase cases[] = {
      {"no ENDSEC", Dxf({"9", "$EXTMIN", "10", "1", "20", "1"}), 2},
      {"colour followed by the only ENDSEC", Dxf({"9", "$CECOLOR", "0", "ENDSEC"}), 2},
      {"negative code in $EXTMIN", Dxf({"9", "$EXTMIN", "10", "1", "-5", "x", "0", "ENDSEC"}),
       6},
      {"negative code in $LIMMAX", Dxf({"9", "$LIMMAX", "-1", "x", "0", "ENDSEC"}), 6},
      {"colour value missing", Dxf({"9", "$CECOLOR"}), 2},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    EXPECT_EQ(ReadHeader(state.get(), c.body), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
  }
}

// The header and then the entities, as a load reads them.
struct ExtentsCase {
  const char* name;
  const char *minX, *maxX;
  int fixed;
  double wantMinX, wantMaxX;
};

TEST(HeaderSection, OnlyUsableHeaderExtentsHoldAgainstTheEntities) {
  const ExtentsCase cases[] = {
      {"given", "0", "100", 1, 0, 100},
      {"not computed", "1e+20", "-1e+20", 0, -5, 500},
  };
  for (const ExtentsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = Dxf({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", c.minX, "20",
                            c.minX, "9", "$EXTMAX", "10", c.maxX, "20", c.maxX, "0", "ENDSEC",
                            "0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "-5", "20",
                            "-5", "11", "500", "21", "500", "0", "ENDSEC", "0", "EOF"});
    StateHolder state;
    FileBuff b = MemoryBuff(data);
    RecordingProgress progress;
    ASSERT_EQ(FindSection(state.get(), "HEADER", &b), 1);
    ASSERT_EQ(ReadHeaderSection(state.get(), &b), 1);
    ASSERT_EQ(FindSection(state.get(), "ENTITIES", &b), 1);
    ASSERT_EQ(ReadEntitiesSection(state.get(), &b, progress.handle()), 1);
    EXPECT_EQ(state->extentsFixed, c.fixed);
    EXPECT_DOUBLE_EQ(state->extMin.x, c.wantMinX);
    EXPECT_DOUBLE_EQ(state->extMin.y, c.wantMinX);
    EXPECT_DOUBLE_EQ(state->extMax.x, c.wantMaxX);
    EXPECT_DOUBLE_EQ(state->extMax.y, c.wantMaxX);
  }
}

}  // namespace
