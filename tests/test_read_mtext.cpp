// MTEXT: TEXT records, one per line, placed by the attachment point, turned by the
// rotation or the direction, in the drawing's encoding, and counted as they are read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reader/text/TextEncoding.h"
#include "tests/support/EntityReading.h"

namespace {

constexpr double kSpacing = 5.0 / 3.0;  // baseline to baseline, in text heights

std::string MtextEntity(const std::vector<std::string>& groups) {
  std::string text = Dxf({"0", "MTEXT"});
  for (const std::string& g : groups) text += g + "\n";
  return text + Dxf({"0", "ENDSEC"});
}

const DxfTextData& TextOf(const DxfEntity& e) {
  return *static_cast<const DxfTextData*>(e.attachData);
}

void ExpectNear(const Pnt3d& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(ReadMtext, OneTextRecordPerLineThatHoldsACharacter) {
  // The content comes in pieces (group 3, then group 1) cut inside a code; the empty
  // third line makes no record but keeps its place.
  // clang-format off
  EntityReading r(MtextEntity({"8", "NOTES", "62", "3", "10", "10", "20", "20", "30", "1.5",
                               "40", "2", "7", "ROMANS", "3", "{\\fArial|b1;Title}\\P\\H2",
                               "1", "x;second\\P\\Pfourth"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadMtext), 1);
  EXPECT_EQ(r.LocksLeft(), 3) << "only the three data blocks stay locked";
  EXPECT_EQ(r.state()->entityCount, 3);
  EXPECT_EQ(r.group().code, 0);
  EXPECT_STREQ(r.group().value, "ENDSEC");
  const char* texts[] = {"Title", "second", "fourth"};
  const int lines[] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    DxfEntity e = r.Record(i);
    EXPECT_EQ(+e.kind, kDxfText);
    EXPECT_EQ(+e.attachSize, 1160);
    const DxfTextData& t = TextOf(e);
    EXPECT_STREQ(t.text, texts[i]);
    EXPECT_STREQ(t.styleName, "ROMANS");
    EXPECT_EQ(t.colour, 0x00FF00);
    EXPECT_EQ(t.height, 2.0);
    EXPECT_EQ(t.rotation, 0.0);
    EXPECT_EQ(t.hJustify, 0);
    EXPECT_EQ(t.vJustify, 3);  // each line hangs from its top
    ExpectNear(t.firstPoint, 10, 20 - lines[i] * 2 * kSpacing);
    ExpectNear(t.secondPoint, 10, 20 - lines[i] * 2 * kSpacing);
    EXPECT_EQ(t.firstPoint.z, 1.5);
  }
  // The box of the lines: "second" is the widest, six characters half a height wide.
  EXPECT_DOUBLE_EQ(r.state()->extMin.x, 10);
  EXPECT_DOUBLE_EQ(r.state()->extMax.x, 16);
  EXPECT_DOUBLE_EQ(r.state()->extMax.y, 20);
  EXPECT_DOUBLE_EQ(r.state()->extMin.y, 20 - 3 * 2 * kSpacing - 2);
}

TEST(ReadMtext, AttachmentPointGivesTheJustification) {
  // Two lines of height 3 at (0, 0): the box is 3 x 5/3 + 3 = 8 high.
  struct Case {
    int attachment;
    int hJustify;
    double firstTop;  // y of the first line's top
  };
  const Case cases[] = {
      {1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 4}, {5, 1, 4},
      {6, 2, 4}, {7, 0, 8}, {8, 1, 8}, {9, 2, 8}, {0, 0, 0},  // out of range: top left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attachment);
    EntityReading r(MtextEntity({"40", "3", "71", std::to_string(c.attachment), "1", "ab\\Pcd"}));
    ASSERT_EQ(r.Read(ReadMtext), 1);
    ASSERT_EQ(r.state()->entityCount, 2);
    for (int i = 0; i < 2; ++i) {
      const DxfTextData& t = TextOf(r.Record(i));
      EXPECT_EQ(t.hJustify, c.hJustify);
      EXPECT_EQ(t.vJustify, 3);
      ExpectNear(t.secondPoint, 0, c.firstTop - i * 5.0);
    }
  }
}

TEST(ReadMtext, TurnFromRotationDirectionAndFlow) {
  struct Case {
    const char* name;
    std::vector<std::string> groups;
    double rotation;
    double secondX, secondY;  // the second line's top, one spacing (5) from the first
  };
  const Case cases[] = {
      {"rotation", {"50", "90"}, 90, 5, 0},
      {"direction wins", {"50", "30", "11", "0", "21", "2"}, 90, 5, 0},
      {"direction", {"11", "-1", "21", "0"}, 180, 0, 5},
      {"slanted direction", {"11", "1", "21", "1"}, 45, 5 / std::sqrt(2.0), -5 / std::sqrt(2.0)},
      {"no direction", {"50", "180", "11", "0", "21", "0"}, 180, 0, 5},
      {"top to bottom", {"72", "3"}, -90, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> groups = c.groups;
    for (const char* g : {"40", "3", "1", "ab\\Pcd"}) groups.emplace_back(g);
    EntityReading r(MtextEntity(groups));
    ASSERT_EQ(r.Read(ReadMtext), 1);
    ASSERT_EQ(r.state()->entityCount, 2);
    EXPECT_NEAR(TextOf(r.Record(0)).rotation, c.rotation, 1e-9);
    ExpectNear(TextOf(r.Record(0)).secondPoint, 0, 0);
    ExpectNear(TextOf(r.Record(1)).secondPoint, c.secondX, c.secondY);
  }
}

TEST(ReadMtext, LineSpacingFactorAndEmbeddedObject) {
  // Group 44 scales the spacing; the groups of an embedded object (after 101) are not
  // the entity's, even where they repeat its codes.
  // clang-format off
  EntityReading r(MtextEntity({"10", "1", "20", "2", "40", "3", "44", "2", "1", "a\\Pb",
                               "101", "Embedded Object", "10", "50", "11", "60", "40", "9",
                               "44", "0.5", "71", "9", "1", "not content"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadMtext), 1);
  ASSERT_EQ(r.state()->entityCount, 2);
  const DxfTextData& second = TextOf(r.Record(1));
  EXPECT_STREQ(second.text, "b");
  EXPECT_EQ(second.height, 3.0);
  EXPECT_EQ(second.hJustify, 0);
  ExpectNear(second.secondPoint, 1, 2 - 10.0);
}

TEST(ReadMtext, EscapesInTheDrawingsEncoding) {
  struct Case {
    int32_t version, codePage;
    const char* line;
  };
  const Case cases[] = {
      {1024, 1252, "\xC3\x84 \xE6\x97\xA5 \xE2\x8C\x80"},  // UTF-8 whatever the page says
      {1009, 1252, "\xC4 ? \xD8"},
      {1009, 932, "? \x93\xFA ?"},
      {1009, 0, "? \x93\xFA ?"},  // no page given: Shift-JIS, as the image's font says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.codePage));
    EntityReading r(MtextEntity({"1", "\\U+00C4 \\U+65E5 %%c"}));
    r.state()->acadVersion = c.version;
    r.state()->dwgCodePage = c.codePage;
    ASSERT_EQ(r.Read(ReadMtext), 1);
    EXPECT_STREQ(TextOf(r.Record(0)).text, c.line);
  }
}

TEST(ReadMtext, NothingToDrawMakesNoRecord) {
  EntityReading r(MtextEntity({"10", "50", "20", "50", "1", "{\\C1;}\\P"}));
  ASSERT_EQ(r.Read(ReadMtext), 1);
  EXPECT_EQ(r.state()->entityCount, 0);
  EXPECT_EQ(r.LocksLeft(), 0);
  EXPECT_GT(r.state()->extMin.x, r.state()->extMax.x) << "the extents are as they were";
}

TEST(ReadMtext, FullTableAndFailedBlock) {
  {
    EntityReading r(MtextEntity({"1", "a\\Pb"}), 1);
    EXPECT_EQ(r.Read(ReadMtext), 0);
    EXPECT_EQ(GetErrorStatus(), 2);
    EXPECT_EQ(r.state()->entityCount, 1);
    EXPECT_EQ(r.StopLine(), 6);  // its groups were read: the lines are made at the ENDSEC
  }
  {
    EntityReading r(MtextEntity({"1", "a\\Pb"}));
    GvzMemFailNth(kGvzMemAlloc, 2);  // the second line's data block
    EXPECT_EQ(r.Read(ReadMtext), 0);
    EXPECT_EQ(GvzMemFaultFired(), 1);
    GvzMemFailNth(kGvzMemAlloc, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    EXPECT_EQ(r.LocksLeft(), 1);
    EXPECT_EQ(r.StopLine(), 6);  // its groups were read: the lines are made at the ENDSEC
  }
}

TEST(ReadMtext, CountedAsReadInsideInsertedBlocks) {
  // A block of a two-line MTEXT, inserted twice (the second time scaled and turned), and
  // a top-level MTEXT of three lines whose code runs across its pieces.
  // clang-format off
  std::string drawing = Dxf({
      "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "NOTE", "10", "0", "20", "0",
      "0", "MTEXT", "40", "1", "1", "one\\Ptwo", "0", "ENDBLK", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "INSERT", "2", "NOTE", "10", "5", "20", "5",
      "0", "INSERT", "2", "NOTE", "10", "20", "20", "0", "41", "2", "42", "2", "50", "90",
      "0", "MTEXT", "3", "a\\", "1", "Pb\\Pc",
      "0", "ENDSEC", "0", "EOF"});
  // clang-format on
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), drawing), 1);
  EXPECT_EQ(state->entityCapacity, 7);
  EXPECT_EQ(state->entityCount, 7);
  DxfLockGuard lock(state->entityTable);
  auto record = [&](int i) {
    DxfEntity e;
    std::memcpy(&e, static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * i, sizeof e);
    return e;
  };
  const DxfTextData& turned = TextOf(record(3));  // "two" of the second INSERT
  EXPECT_STREQ(turned.text, "two");
  EXPECT_EQ(turned.height, 2.0);
  EXPECT_NEAR(turned.rotation, 90.0, 1e-9);
  ExpectNear(turned.secondPoint, 20 + 2 * kSpacing, 0);
  EXPECT_STREQ(TextOf(record(6)).text, "c");
}

// The texts of the records read, and where each stands.
struct Line {
  std::string text;
  double x, y;
};

std::vector<Line> LinesOf(const std::string& entities) {
  StateHolder state;
  EXPECT_EQ(ReadDrawing(state.get(), Dxf({"0", "SECTION", "2", "ENTITIES"}) + entities +
                                         Dxf({"0", "ENDSEC", "0", "EOF"})),
            1);
  EXPECT_EQ(state->entityCapacity, state->entityCount) << "counted as read";
  std::vector<Line> lines;
  DxfLockGuard lock(state->entityTable);
  for (int32_t i = 0; i < state->entityCount; ++i) {
    DxfEntity e;
    std::memcpy(&e, static_cast<const unsigned char*>(lock.get()) + kDxfEntitySize * i, sizeof e);
    const DxfTextData& t = TextOf(e);
    lines.push_back(Line{t.text, t.secondPoint.x, t.secondPoint.y});
  }
  return lines;
}

void ExpectLines(const std::vector<Line>& got, const std::vector<Line>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
  }
}

TEST(ReadMtext, WrapsAtTheReferenceWidth) {
  // Height 2: a character is 1 unit wide, a width of 6.5 holds six. Wrapped lines follow
  // each other as the content's own do; without a width nothing wraps.
  const std::string wrapped = Dxf({"0", "MTEXT", "10", "0", "20", "0", "40", "2", "41", "6.5", "3",
                                   "aaa bb cc dddddddd", "1", "\\Pe f"});
  ExpectLines(LinesOf(wrapped), {{"aaa bb", 0, 0},
                                 {"cc", 0, -2 * kSpacing},
                                 {"dddddddd", 0, -4 * kSpacing},
                                 {"e f", 0, -6 * kSpacing}});
  ExpectLines(LinesOf(Dxf({"0", "MTEXT", "40", "2", "41", "0", "1", "aaa bb cc"})),
              {{"aaa bb cc", 0, 0}});
  // The box of a middle attachment holds the wrapped lines.
  ExpectLines(
      LinesOf(Dxf({"0", "MTEXT", "40", "2", "41", "3", "71", "5", "1", "aa bb"})),
      {{"aa", 0, (2 * kSpacing + 2) / 2}, {"bb", 0, (2 * kSpacing + 2) / 2 - 2 * kSpacing}});
}

TEST(ReadMtext, ColumnsSideBySide) {
  // Height 1 (a character half a unit), columns 3 wide and 1 apart, each as high as two
  // lines: an MTEXT that holds its columns' content fills them in turn, \N starting the
  // next; the last of two columns takes the rest.
  const std::string columns =
      "101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n11\n0\n21\n0\n40\n3\n"
      "41\n2.8\n42\n7\n43\n2.8\n71\n1\n72\n2\n44\n3\n45\n1\n73\n0\n74\n0\n";
  ExpectLines(LinesOf(Dxf({"0", "MTEXT", "10", "0", "20", "0", "40", "1", "41", "3", "1",
                           "one two three\\Pfour five"}) +
                      columns),
              {{"one", 0, 0},
               {"two", 0, -kSpacing},
               {"three", 4, 0},
               {"four", 4, -kSpacing},
               {"five", 4, -2 * kSpacing}});
  ExpectLines(LinesOf(Dxf({"0", "MTEXT", "40", "1", "1", "a\\Nb"}) + columns),
              {{"a", 0, 0}, {"b", 4, 0}});
  // One whose other columns are MTEXTs of their own wraps at its column width alone.
  const std::string data =
      "1001\nACAD\n1000\nACAD_MTEXT_COLUMN_INFO_BEGIN\n1070\n75\n1070\n1\n1070\n76\n1070\n2\n"
      "1070\n48\n1040\n2\n1070\n49\n1040\n1\n1000\nACAD_MTEXT_COLUMN_INFO_END\n1000\n"
      "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN\n1070\n46\n1040\n1\n1000\n"
      "ACAD_MTEXT_DEFINED_HEIGHT_END\n";
  ExpectLines(LinesOf(Dxf({"0", "MTEXT", "40", "1", "41", "7", "1", "aa bb cc"}) + data),
              {{"aa", 0, 0}, {"bb", 0, -kSpacing}, {"cc", 0, -2 * kSpacing}});
}

}  // namespace
