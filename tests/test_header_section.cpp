// ReadHeaderSection and ReadHeaderPoint: the drawing's extents and its texts' encoding
// from the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/DxfReader.h"
#include "reader/text/TextEncoding.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr double kLow = -2147483648.0;  // the corners a load starts from
constexpr double kHigh = 2147483647.0;

// Reads `body` as a header section (the section's name group already read).
// *stopLine (when given) is the line where reading stopped.
int ReadHeader(DxfReadState* state, const std::string& body, int32_t* stopLine = nullptr) {
  KitBuff b(body);
  SetErrorStatus(0);
  int result = ReadHeaderSection(state, b.get());
  int32_t line = b.StopLine();
  if (stopLine != nullptr) *stopLine = line;
  return result;
}

void ExpectPoint(const Pnt3d& p, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(p.x, x);
  EXPECT_DOUBLE_EQ(p.y, y);
  EXPECT_DOUBLE_EQ(p.z, z);
}

TEST(HeaderSection, BothCornersFixTheExtents) {
  // $EXTMIN gives no z, its groups come out of order, and the variable after it follows
  // without any group between: the pushed-back group is seen by the section loop.
  // clang-format off
  std::string body = Dxf({"9", "$ACADVER", "1", "AC1009", "9", "$EXTMIN", "20", "-2", "10",
                          "-1", "9", "$EXTMAX", "10", "100", "20", "50", "30", "7", "0",
                          "ENDSEC", "0", "EOF"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_TRUE(state->extentsFromHeader);
  ExpectPoint(state->extMin, -1, -2, 0);
  ExpectPoint(state->extMax, 100, 50, 7);
  EXPECT_EQ(state->group.code, 0);
  EXPECT_STREQ(state->group.value, "ENDSEC");
}

TEST(HeaderSection, OneCornerStartsTheWideningWithoutFixing) {
  std::string body = Dxf({"9", "$EXTMAX", "10", "40", "20", "30", "0", "ENDSEC"});
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_FALSE(state->extentsFromHeader);
  ExpectPoint(state->extMax, 40, 30, 0);
  ExpectPoint(state->extMin, kHigh, kHigh, 0);
}

TEST(HeaderSection, LimitsAndColourAreReadButNotKept) {
  // clang-format off
  std::string body = Dxf({"9", "$LIMMIN", "10", "5", "20", "5", "9", "$LIMMAX", "10", "9",
                          "20", "9", "9", "$CECOLOR", "62", "3", "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_FALSE(state->extentsFromHeader);
  ExpectPoint(state->extMin, kHigh, kHigh, 0);
  ExpectPoint(state->extMax, kLow, kLow, 0);
}

// Corners that do not make extents: the "not computed" marks that writers put into new
// drawings, corners out of order, and corners without width or height.
struct UnusableCase {
  const char* name;
  const char *minX, *minY, *maxX, *maxY;
};

TEST(HeaderSection, UnusableCornersCountAsNotGiven) {
  const UnusableCase cases[] = {
      {"not computed", "1e+20", "1e+20", "-1e+20", "-1e+20"},
      {"x out of order", "10", "0", "5", "8"},
      {"y out of order", "0", "10", "5", "8"},
      {"both corners (0, 0)", "0", "0", "0", "0"},
      {"no width", "5", "0", "5", "8"},
      {"no height", "0", "3", "5", "3"},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = Dxf({"9", "$EXTMIN", "10", c.minX, "20", c.minY, "9", "$EXTMAX", "10",
                            c.maxX, "20", c.maxY, "0", "ENDSEC"});
    StateHolder state;
    ASSERT_EQ(ReadHeader(state.get(), body), 1);
    EXPECT_FALSE(state->extentsFromHeader);
    ExpectPoint(state->extMin, kHigh, kHigh, 0);
    ExpectPoint(state->extMax, kLow, kLow, 0);
  }
}

TEST(HeaderSection, AnInfiniteCornerIsDroppedAndTheOtherStays) {
  // clang-format off
  std::string body = Dxf({"9", "$EXTMIN", "10", "-3", "20", "4", "9", "$EXTMAX", "10",
                          "1e400", "20", "8", "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_FALSE(state->extentsFromHeader);
  ExpectPoint(state->extMin, -3, 4, 0);
  ExpectPoint(state->extMax, kLow, kLow, 0);

  // An infinite minimum, below every point, would otherwise pass for a corner.
  body = Dxf({"9", "$EXTMIN", "10", "-1e400", "20", "4", "9", "$EXTMAX", "10", "5", "20", "8", "0",
              "ENDSEC"});
  StateHolder other;
  ASSERT_EQ(ReadHeader(other.get(), body), 1);
  EXPECT_FALSE(other->extentsFromHeader);
  ExpectPoint(other->extMin, kHigh, kHigh, 0);
  ExpectPoint(other->extMax, 5, 8, 0);
}

TEST(HeaderSection, ColourTakesTheEndsecAsItsValue) {
  // The ENDSEC after $CECOLOR is the colour's value group; the reading ends at the next.
  // clang-format off
  std::string body = Dxf({"9", "$CECOLOR", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "9",
                          "$EXTMIN", "10", "1", "20", "1", "9", "$EXTMAX", "10", "2", "20",
                          "2", "0", "ENDSEC"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadHeader(state.get(), body), 1);
  EXPECT_TRUE(state->extentsFromHeader);
  ExpectPoint(state->extMax, 2, 2, 0);
}

// What the header says of the texts' encoding, and the code page that makes.
struct EncodingCase {
  std::vector<const char*> groups;
  int32_t version, namedPage, textPage;
};

TEST(HeaderSection, VersionAndCodePageNameTheTextEncoding) {
  const EncodingCase cases[] = {
      {{"9", "$ACADVER", "1", "AC1024", "9", "$DWGCODEPAGE", "3", "ANSI_1252"},
       1024,
       1252,
       kDxfCodePageUtf8},
      {{"9", "$ACADVER", "1", "AC1018", "9", "$DWGCODEPAGE", "3", "ANSI_1251"}, 1018, 1251, 1251},
      {{"9", "$DWGCODEPAGE", "3", "ansi_932", "9", "$ACADVER", "1", "AC1009"}, 1009, 932, 932},
      {{"9", "$ACADVER", "1", "AC1021"}, 1021, 0, kDxfCodePageUtf8},
      {{"9", "$DWGCODEPAGE", "3", "DOS850"}, 0, 850, 850},
      {{"9", "$ACADVER", "1", "AC10XY", "9", "$DWGCODEPAGE", "3", "KLINGON"}, 0, 0, 932},
      // A value group of another code is not the variable's value.
      {{"9", "$ACADVER", "3", "AC1024", "9", "$DWGCODEPAGE", "1", "ANSI_1253"}, 0, 0, 932},
      // Nor is one after another group.
      {{"9", "$DWGCODEPAGE", "5", "2A", "3", "ANSI_1253"}, 0, 0, 932},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.groups[3]);
    std::string body;
    for (const char* line : c.groups) body += std::string(line) + "\n";
    body += "0\nENDSEC\n";
    StateHolder state;
    ASSERT_EQ(ReadHeader(state.get(), body), 1);
    EXPECT_EQ(state->acadVersion, c.version);
    EXPECT_EQ(state->dwgCodePage, c.namedPage);
    EXPECT_EQ(DxfTextCodePage(state.get()), c.textPage);
  }
}

struct FailureCase {
  const char* name;
  std::string body;
  int32_t error;
  int32_t line;  // where reading stopped
};

TEST(HeaderSection, Failures) {
  const FailureCase cases[] = {
      {"no ENDSEC", Dxf({"9", "$EXTMIN", "10", "1", "20", "1"}), 2, 6},
      {"colour followed by the only ENDSEC", Dxf({"9", "$CECOLOR", "0", "ENDSEC"}), 2, 4},
      {"negative code in $EXTMIN", Dxf({"9", "$EXTMIN", "10", "1", "-5", "x", "0", "ENDSEC"}), 6,
       6},
      {"negative code in $LIMMAX", Dxf({"9", "$LIMMAX", "-1", "x", "0", "ENDSEC"}), 6, 4},
      {"colour value missing", Dxf({"9", "$CECOLOR"}), 2, 2},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    int32_t line = 0;
    EXPECT_EQ(ReadHeader(state.get(), c.body, &line), 0);
    EXPECT_EQ(GetErrorStatus(), c.error);
    EXPECT_EQ(line, c.line);
  }
}

// Reads the HEADER and ENTITIES sections of `data` as a load does.
void ReadHeaderAndEntities(DxfReadState* state, const std::string& data) {
  FileBuff b = MemoryBuff(data);
  RecordingProgress progress;
  ASSERT_EQ(FindSection(state, "HEADER", &b), 1);
  ASSERT_EQ(ReadHeaderSection(state, &b), 1);
  ASSERT_EQ(FindSection(state, "ENTITIES", &b), 1);
  ASSERT_EQ(ReadEntitiesSection(state, &b, progress.handle()), 1);
}

// The header and then the entities, as a load reads them. Header extents hold while the
// points of the records lie within them, give or take rounding (a text's estimated space
// does not count against them, its anchor does), and while none of their edges lies
// beyond what the records may draw by more than 1/100 of the records' box.
struct ExtentsCase {
  const char* name;
  const char *minX, *minY, *maxX, *maxY;  // the header's corners
  const char* entity;
  int fixed;
  double wantMinX, wantMinY, wantMaxX, wantMaxY;  // the extents after the entities
};

TEST(HeaderSection, HeaderExtentsHoldOnlyWhenUsableAndAgreeingWithTheEntities) {
  const char* line = "0\nLINE\n10\n-5\n20\n-5\n11\n500\n21\n500\n";
  // Left-aligned at (400, 400): its estimated space reaches to (537.5, 425).
  const char* text = "0\nTEXT\n10\n400\n20\n400\n40\n25\n1\nEleven char\n";
  // Right-aligned at (600, 600), its first point far away: drawn from the second point.
  const char* rightText = "0\nTEXT\n10\n0\n20\n0\n11\n600\n21\n600\n72\n2\n40\n25\n1\nRight\n";
  // A text so high that its estimated space is not finite: it says nothing of the extents.
  const std::string lineAndHugeText =
      std::string(line) + "0\nTEXT\n10\n1\n20\n1\n40\n1e308\n1\nabc\n";
  const std::string lineAndText = std::string(line) + text;
  const ExtentsCase cases[] = {
      {"given, within 1/100 of the line", "-8", "-8", "503", "503", line, 1, -8, -8, 503, 503},
      // A font may draw a text shorter than its estimate.
      {"given, taking in less of a text than its estimate", "-5", "-5", "500", "500",
       lineAndText.c_str(), 1, -5, -5, 500, 500},
      {"given, the line beyond by rounding", "-4.9999999", "-4.9999999", "500", "500", line, 1,
       -4.9999999, -4.9999999, 500, 500},
      {"twice the drawing's size", "-5", "-5", "1005", "1005", line, 0, -5, -5, 500, 500},
      {"given, a text's estimate beyond, within 1/100 of it", "400", "400", "537", "424.9", text, 1,
       400, 400, 537, 424.9},
      {"beyond twice a text's estimate from its anchor", "400", "400", "700", "450", text, 0, 400,
       400, 537.5, 425},
      {"stale: the line beyond", "0", "0", "100", "100", line, 0, -5, -5, 500, 500},
      {"stale: a text's anchor beyond", "0", "0", "500", "500", rightText, 0, 600 - 5 * 12.5, 600,
       600, 625},
      {"stale, a text's space not finite", "0", "0", "100", "100", lineAndHugeText.c_str(), 0, -5,
       -5, 500, 500},
      {"not computed", "1e+20", "1e+20", "-1e+20", "-1e+20", line, 0, -5, -5, 500, 500},
      {"both corners (0, 0)", "0", "0", "0", "0", line, 0, -5, -5, 500, 500},
  };
  for (const ExtentsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // clang-format off
    std::string data = Dxf({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", c.minX, "20",
                            c.minY, "9", "$EXTMAX", "10", c.maxX, "20", c.maxY, "0", "ENDSEC",
                            "0", "SECTION", "2", "ENTITIES"}) +
                       c.entity + Dxf({"0", "ENDSEC", "0", "EOF"});
    // clang-format on
    StateHolder state;
    ReadHeaderAndEntities(state.get(), data);
    EXPECT_EQ(state->extentsFromHeader, c.fixed != 0);
    EXPECT_DOUBLE_EQ(state->extMin.x, c.wantMinX);
    EXPECT_DOUBLE_EQ(state->extMin.y, c.wantMinY);
    EXPECT_DOUBLE_EQ(state->extMax.x, c.wantMaxX);
    EXPECT_DOUBLE_EQ(state->extMax.y, c.wantMaxY);
  }
}

TEST(HeaderSection, StaleExtentsMarginFollowsTheLongerSide) {
  const struct {
    const char* name;
    const char *minX, *minY, *maxX, *maxY;  // the header's corners
    const char *x, *y;                      // a LINE from the header's minimum to here
    int held;
  } cases[] = {
      {"wide, beyond its height by 1/20000 of its width", "0", "0", "10000", "10", "10000", "10.5",
       1},
      {"wide, beyond its width by 1/5000 of it", "0", "0", "10000", "10", "10002", "10", 0},
      {"wide, beyond its height by 1/5000 of its width", "0", "0", "10000", "10", "10000", "12", 0},
      {"tiny, beyond by a stored digit", "0", "0", "0.001", "0.001", "0.001005", "0.001", 1},
      {"tiny, beyond by more", "0", "0", "0.001", "0.001", "0.00102", "0.001", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // clang-format off
    std::string data = Dxf({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", c.minX, "20",
                            c.minY, "9", "$EXTMAX", "10", c.maxX, "20", c.maxY, "0", "ENDSEC",
                            "0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", c.minX, "20",
                            c.minY, "11", c.x, "21", c.y, "0", "ENDSEC", "0", "EOF"});
    // clang-format on
    StateHolder state;
    ReadHeaderAndEntities(state.get(), data);
    EXPECT_EQ(state->extentsFromHeader, c.held != 0);
  }
}

}  // namespace
