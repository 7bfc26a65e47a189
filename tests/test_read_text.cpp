// TEXT: the text data block, its layout, long values, and the extents estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/EntityReading.h"

namespace {

// Copies the value out with memcpy because the block is packed: its doubles begin at offsets such
// as 0x004 and 0x00C, where reading through a double pointer would be misaligned.
template <typename T>
T At(const void* block, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
  return value;
}

// The strings alternate between group code and value. The closing ENDSEC gives the reader a next
// group 0 at which the entity ends; without one the read fails, as the truncated inputs in the
// Failures test show.
std::string TextEntity(std::initializer_list<std::string> groups) {
  std::string text = Dxf({"0", "TEXT"});
  for (const std::string& g : groups) text += g + "\n";
  return text + Dxf({"0", "ENDSEC"});
}

// Fields are checked at literal byte offsets rather than through DxfTextData, so a member that
// moves or changes size fails here even if reader and struct still agree with each other.
TEST(ReadText, BlockLayout) {
  // clang-format off
  EntityReading r(TextEntity({"62", "3", "40", "2.5", "39", "0.5", "41", "0.8", "51", "15",
                              "50", "45", "71", "2", "72", "1", "73", "2", "10", "1", "20",
                              "2", "30", "3", "11", "4", "21", "5", "31", "6", "7", "ROMAN",
                              "1", "WALL"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadText), 1);
  EXPECT_EQ(r.LocksLeft(), 1) << "only the data block stays locked";
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfText);
  // The style name starts at 0x068 and takes 32 bytes, the text starts at 0x088 and takes 1024:
  // 136 + 1024 = 1160.
  EXPECT_EQ(+e.attachSize, 1160);
  ASSERT_NE(+e.attachData, nullptr);
  // The size recorded in the entity must also be that of the memory block itself, found again from
  // its locked pointer.
  EXPECT_EQ(GlobalSize(GlobalHandle(e.attachData)), 1160u);
  const void* b = e.attachData;
  // Colour 3 is green. Red is in the low byte, so colour 1 would be 0x0000FF and colour 5 is
  // 0xFF0000.
  EXPECT_EQ(At<int32_t>(b, 0x000), 0x00FF00);
  EXPECT_EQ(At<double>(b, 0x004), 2.5);
  EXPECT_EQ(At<double>(b, 0x00C), 0.5);
  EXPECT_EQ(At<double>(b, 0x014), 0.8);
  EXPECT_EQ(At<double>(b, 0x01C), 15.0);
  EXPECT_EQ(At<double>(b, 0x024), 45.0);
  EXPECT_EQ(At<int32_t>(b, 0x02C), 2);
  EXPECT_EQ(At<int32_t>(b, 0x030), 1);
  EXPECT_EQ(At<int32_t>(b, 0x034), 2);
  // Groups 10, 20, 30 and then 11, 21, 31 lie as six doubles in a row from 0x038, which ends them
  // at 0x068, where the style name starts.
  const double points[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(b, 0x038 + 8 * i), points[i]);
  EXPECT_STREQ(static_cast<const char*>(b) + 0x068, "ROMAN");
  EXPECT_STREQ(static_cast<const char*>(b) + 0x088, "WALL");
}

// With no groups at all, whatever the block holds was put there before the first group was read.
// The empty text has no width but still has its height of 1, so the extents run from (0, 0) to (0,
// 1).
TEST(ReadText, StartValues) {
  EntityReading r(Dxf({"0", "TEXT", "0", "ENDSEC"}));
  ASSERT_EQ(r.Read(ReadText), 1);
  const auto* t = static_cast<const DxfTextData*>(r.Record(0).attachData);
  EXPECT_EQ(t->height, 1.0);
  EXPECT_EQ(t->widthFactor, 1.0);
  EXPECT_EQ(t->rotation, 0.0);
  EXPECT_STREQ(t->styleName, "STANDARD");
  EXPECT_STREQ(t->text, "");
  EXPECT_EQ(r.state()->extMin.x, 0.0);
  EXPECT_EQ(r.state()->extMin.y, 0.0);
  EXPECT_EQ(r.state()->extMax.x, 0.0);
  EXPECT_EQ(r.state()->extMax.y, 1.0);
}

// The estimated width is half the height for each byte: "WALL" at height 2.5 gives 4 * 1.25 = 5.
// Centred "ABCD" at height 2 is 4 wide, so around x = 10 it covers 8 to 12. Aligned and fitted
// texts take their x range from the two points instead, and their vertical code has no effect: the
// fit case reaches from y = 0 to 4 + 2 = 6.
TEST(ReadText, ExtentsEstimate) {
  // A justified text lies around its second point, whatever its first says.
  const struct {
    const char* name;
    std::initializer_list<std::string> groups;
    // A horizontal or vertical code other than 0 moves the text to its second point, even when the
    // code is unknown or that point was never given. So "negative horizontal" starts at (0, 0) and
    // not at its first point (3, 1), and a top-justified text without a second point hangs from y
    // = 0 down to -1.
    double minX, minY, maxX, maxY;
  } cases[] = {
      {"left: half the height per byte", {"40", "2.5", "1", "WALL"}, 0, 0, 5, 2.5},
      {"centre, its first point far away",
       {"72", "1", "10", "-1000", "20", "-1000", "11", "10", "21", "3", "40", "2", "1", "ABCD"},
       8,
       3,
       12,
       5},
      {"middle, bottom",
       {"72", "4", "73", "1", "10", "-1000", "11", "10", "21", "3", "40", "2", "1", "ABCD"},
       8,
       3,
       12,
       5},
      {"right and top",
       {"72", "2", "73", "3", "10", "-1000", "20", "-1000", "11", "9", "21", "3", "1", "AB"},
       8,
       2,
       9,
       3},
      {"left, vertical middle",
       {"73", "2", "11", "9", "21", "3", "40", "2", "1", "AB"},
       9,
       2,
       11,
       4},
      {"aligned: between its points",
       {"72", "3", "10", "1", "11", "7", "21", "-2", "40", "2"},
       1,
       -2,
       7,
       2},
      {"fit, vertical middle", {"72", "5", "73", "2", "11", "7", "21", "4", "40", "2"}, 0, 0, 7, 6},
      {"top without second point", {"72", "0", "73", "3", "10", "2", "20", "2"}, 0, -1, 0, 0},
      {"unknown horizontal: as left",
       {"72", "7", "10", "3", "20", "1", "11", "4", "21", "5", "1", "AB"},
       4,
       5,
       5,
       6},
      {"negative horizontal", {"72", "-1", "10", "3", "20", "1"}, 0, 0, 0, 1},
      {"horizontal beyond int32", {"72", "-99999999999", "10", "3", "20", "1"}, 0, 0, 0, 1},
      // Its far corner is not finite: it says nothing of where the drawing lies.
      {"height beyond a double", {"40", "1e400", "1", "A"}, 0, 0, 0, 0},
      {"unknown vertical: as top",
       {"73", "9", "10", "3", "20", "1", "11", "4", "21", "5"},
       4,
       4,
       4,
       5},
  };
  // Each case gets its own state, since extents accumulate within one. Exact comparison works
  // because the expected values are whole numbers or halves, which a double holds exactly.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntityReading r(TextEntity(c.groups));
    ASSERT_EQ(r.Read(ReadText), 1);
    EXPECT_EQ(r.state()->extMin.x, c.minX);
    EXPECT_EQ(r.state()->extMin.y, c.minY);
    EXPECT_EQ(r.state()->extMax.x, c.maxX);
    EXPECT_EQ(r.state()->extMax.y, c.maxY);
  }
}

TEST(ReadText, LongValuesAreCutOrSkipped) {
  // These lengths lie on either side of the limits: the 1024-byte text field holds 1023 bytes and
  // a terminator, the 32-byte style field 31 and a terminator.
  const std::string t1023(1023, 'a');
  const std::string t1024(1024, 'b');
  const std::string s31(31, 'c');
  const std::string s32(32, 'd');
  // U+00E9 is two bytes, U+20AC three, U+1F600 four: each straddles byte 1023 here.
  const std::string e2 = std::string(1022, 'e') + "\xC3\xA9" + "tail";
  // The three bytes are at 1021 to 1023, so a plain cut would keep two of them; the whole
  // character has to go, leaving 1021 bytes.
  const std::string e3 = std::string(1021, 'e') + "\xE2\x82\xAC" + "tail";
  // Here the character starts at 1020, and a plain cut would keep three of its four bytes.
  const std::string e4 = std::string(1020, 'e') + "\xF0\x9F\x98\x80" + "tail";
  const std::string fits = std::string(1021, 'e') + "\xC3\xA9" + "tail";  // ends at 1023
  const std::string sjis = std::string(1022, 'e') + "\x82\xA0" + "tail";  // hiragana A
  // The drawing's encoding: UTF-8 by its version, Western European, or, when the header
  // names none, Shift-JIS.
  const int32_t kUtf8 = 1, kWestern = 2, kShiftJis = 0;
  // Too long a text is shortened, but too long a style name is dropped whole and STANDARD stays,
  // since a shortened name would refer to another style.
  const struct {
    const char* name;
    std::initializer_list<std::string> groups;
    std::string text;
    std::string style;
    int32_t encoding;
  } cases[] = {
      {"1023 characters stored", {"1", t1023}, t1023, "STANDARD", 0},
      {"1024 characters keep their first 1023", {"1", t1024}, t1024.substr(0, 1023), "STANDARD", 0},
      {"4095 characters keep their first 1023",
       {"1", std::string(4095, 'b')},
       t1024.substr(0, 1023),
       "STANDARD",
       0},
      {"a later value replaces", {"1", t1023, "1", "x"}, "x", "STANDARD", 0},
      {"a single-byte page is cut at 1023", {"1", e2}, e2.substr(0, 1023), "STANDARD", kWestern},
      {"UTF-8: a two-byte character is left out whole",
       {"1", e2},
       e2.substr(0, 1022),
       "STANDARD",
       kUtf8},
      {"UTF-8: a three-byte character", {"1", e3}, e3.substr(0, 1021), "STANDARD", kUtf8},
      {"UTF-8: a four-byte character", {"1", e4}, e4.substr(0, 1020), "STANDARD", kUtf8},
      {"UTF-8: a character that ends at the cut stays",
       {"1", fits},
       fits.substr(0, 1023),
       "STANDARD",
       kUtf8},
      {"Shift-JIS: a double-byte character is left out whole",
       {"1", sjis},
       sjis.substr(0, 1022),
       "STANDARD",
       kShiftJis},
      {"31-character style stored", {"7", s31}, "", s31, 0},
      {"32-character style skipped", {"7", s32}, "", "STANDARD", 0},
      {"short style after STANDARD", {"7", "A"}, "", "A", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntityReading r(TextEntity(c.groups));
    // The encoding must be set before the read, because the text is cut while it is read. Encoding
    // 0 sets neither field, which is the Shift-JIS case; for the plain ASCII values it makes no
    // difference.
    if (c.encoding == kUtf8) r.state()->acadVersion = 1021;
    if (c.encoding == kWestern) r.state()->dwgCodePage = 1252;
    ASSERT_EQ(r.Read(ReadText), 1);
    const auto* t = static_cast<const DxfTextData*>(r.Record(0).attachData);
    EXPECT_EQ(std::string(t->text), c.text);
    EXPECT_EQ(std::string(t->styleName), c.style);
  }
  // The widest left-justified text still makes a finite estimate.
  EntityReading r(TextEntity({"1", t1023}));
  // 1023 bytes at half of the start height 1 make 511.5.
  ASSERT_EQ(r.Read(ReadText), 1);
  EXPECT_EQ(r.state()->extMax.x, 511.5);
}

// The entity's own colour wins over its layer's whichever group comes first; the layer's colour
// counts only when there is no group 62.
TEST(ReadText, ColourPrecedenceAndNoLineType) {
  const std::vector<TestLayer> layers = {{"RED", 1, 10}};
  const struct {
    const char* name;
    std::initializer_list<std::string> groups;
    int32_t colour;
  } cases[] = {
      {"colour then layer", {"62", "5", "8", "RED"}, 0xFF0000},
      {"layer then colour", {"8", "RED", "62", "5"}, 0xFF0000},
      {"layer only", {"8", "RED", "6", "DASHED"}, 0x0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntityReading r(TextEntity(c.groups), 1, layers);
    ASSERT_EQ(r.Read(ReadText), 1);
    DxfEntity e = r.Record(0);
    EXPECT_EQ(static_cast<const DxfTextData*>(e.attachData)->colour, c.colour);
    // A TEXT keeps its values in the attached block, so its payload must stay zero throughout,
    // even after a group 6 that names DASHED.
    const unsigned char zero[kDxfPayloadSize] = {};
    EXPECT_EQ(std::memcmp(e.payload.bytes, zero, sizeof zero), 0) << "no line type anywhere";
  }
}

// The insert moves by (10, 0), scales by 1 in x and 2 in y, and turns by 30 degrees.
TEST(ReadText, PlacedHeightAndRotation) {
  const DxfInsert insert = MakeInsert(0, 0, 10, 0, 1, 2, 30);
  // clang-format off
  EntityReading r(TextEntity({"40", "1.5", "50", "10", "10", "2", "20", "0", "11", "0", "21",
                              "1", "51", "5", "41", "0.5"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadText, &insert), 1);
  const auto* t = static_cast<const DxfTextData*>(r.Record(0).attachData);
  // The height follows the y scale, 1.5 * 2 = 3, and the rotations add up, 10 + 30 = 40. The
  // oblique angle and the width factor are kept as read, although the two scales differ.
  EXPECT_DOUBLE_EQ(t->height, 3.0);
  EXPECT_DOUBLE_EQ(t->rotation, 40.0);
  EXPECT_EQ(t->obliqueAngle, 5.0);
  EXPECT_EQ(t->widthFactor, 0.5);
  const double c = std::cos(M_PI / 6);
  const double s = std::sin(M_PI / 6);
  // Points are scaled before they are turned: (0, 1) becomes (0, 2), and turning that by 30
  // degrees gives (-2s, 2c), to which the insertion point is added. The tolerance allows for
  // rounding in the sine and cosine.
  EXPECT_NEAR(t->firstPoint.x, 10 + 2 * c, 1e-12);
  EXPECT_NEAR(t->firstPoint.y, 2 * s, 1e-12);
  EXPECT_NEAR(t->secondPoint.x, 10 - 2 * s, 1e-12);
  EXPECT_NEAR(t->secondPoint.y, 2 * c, 1e-12);
}

TEST(ReadText, Failures) {
  const std::string whole = TextEntity({"1", "WALL"});
  {
    EntityReading r(whole, 1);
    // Armed after the EntityReading is built, so that the allocation refused is one made during
    // the read, not one of the fixture's own.
    GvzMemFailNth(kGvzMemAlloc, 1);
    EXPECT_EQ(r.Read(ReadText), 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    DxfEntity e = r.Record(0);
    EXPECT_EQ(+e.attachData, nullptr);
    EXPECT_EQ(r.LocksLeft(), 0);
    EXPECT_EQ(r.StopLine(), 2) << "refused at its name, before its groups";
  }
  // Both inputs end before another group 0. The first stops after a complete group, the second
  // between code 1 and its value; both give status 2, where the refused allocation gave 3.
  const struct {
    const char* text;
    int32_t line;  // where reading stopped
  } cases[] = {{"0\nTEXT\n1\nWALL\n", 4}, {"0\nTEXT\n1\n", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EntityReading r(c.text, 1);
    EXPECT_EQ(r.Read(ReadText), 0);
    EXPECT_EQ(GetErrorStatus(), 2);
    // The record still owns the block after a failed read, so releasing the state can find and
    // free it.
    EXPECT_NE(+r.Record(0).attachData, nullptr) << "the block stays with the record";
    EXPECT_EQ(r.StopLine(), c.line);
  }
}

}  // namespace
