// LINE, and through it the reading pattern that every entity reader shares: groups up to
// the next code 0, colour and line-type precedence, the layer's values, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/EntityReading.h"

namespace {

// Name, colour number, line type. DOORS has the negative colour of a layer that is off; its 2 must
// still come out as 0x00FFFF.
const std::vector<TestLayer> kLayers = {{"WALLS", 3, 10}, {"DOORS", -2, 19}};

struct AttributeCase {
  const char* name;
  // The list only refers to its strings' array, which lives as long as the `cases` table; a case
  // copied out must not outlive that table.
  std::initializer_list<const char*> groups;  // between "0"/"LINE" and the next "0"
  // Red is in the low byte: colour 1 is 0x0000FF, colour 5 is 0xFF0000.
  uint32_t colour;
  int32_t lineType;
};

// Groups may come in either order, so most settings are tried before and after the layer name: a
// layer read late must not overwrite an own value, and BYLAYER must still find a layer named
// later.
TEST(ReadLine, ColourAndLineTypePrecedence) {
  const AttributeCase cases[] = {
      {"layer after colour", {"62", "1", "8", "WALLS"}, 0x0000FF, 10},
      {"layer before colour", {"8", "WALLS", "62", "1"}, 0x0000FF, 10},
      {"layer only", {"8", "WALLS"}, 0x00FF00, 10},
      {"line type wins over the layer", {"6", "DOT", "8", "WALLS"}, 0x00FF00, 16},
      {"line type after the layer", {"8", "WALLS", "6", "CONTINUOUS"}, 0x00FF00, 0},
      {"BYLAYER colour after the layer", {"8", "WALLS", "62", "256"}, 0x00FF00, 10},
      {"BYLAYER colour before the layer", {"62", "256", "8", "WALLS"}, 0x00FF00, 10},
      {"BYLAYER after an own colour", {"62", "1", "62", "256", "8", "WALLS"}, 0x00FF00, 10},
      {"BYBLOCK colour at top level is colour 7", {"62", "0", "8", "WALLS"}, 0xFFFFFF, 10},
      {"BYLAYER line type", {"6", "BYLAYER", "8", "WALLS"}, 0x00FF00, 10},
      {"BYBLOCK line type at top level is continuous", {"8", "WALLS", "6", "BYBLOCK"}, 0x00FF00, 0},
      {"a layer that is off keeps its colour", {"8", "DOORS"}, 0x00FFFF, 19},
      {"an unknown layer", {"8", "ROOF"}, 0, 0},
      {"an unknown layer with own values", {"8", "ROOF", "62", "5", "6", "HIDDEN"}, 0xFF0000, 19},
      {"nothing", {}, 0, 0},
      {"a bad colour number reads as 0, BYBLOCK", {"62", "red"}, 0xFFFFFF, 0},
      {"a colour beyond int32", {"62", "99999999999"}, 0, 0},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Dxf({"0", "LINE"});
    for (const char* g : c.groups) text += std::string(g) + "\n";
    // A closing code 0 is needed for success: an entity that runs into the end of the text makes
    // the reader return 0.
    text += Dxf({"0", "ENDSEC"});
    EntityReading r(text, 1, kLayers);
    ASSERT_EQ(r.Read(ReadLine), 1);
    DxfEntity e = r.Record(0);
    // The unary plus makes a temporary, as EXPECT_EQ takes references and a field of the packed
    // record may be unaligned.
    EXPECT_EQ(+e.payload.line.colour, c.colour);
    EXPECT_EQ(+e.payload.line.lineType, c.lineType);
  }
}

TEST(ReadLine, FieldsExtentsAndTheGroupLeftCurrent) {
  // clang-format off
  EntityReading r(Dxf({"0", "LINE", "8", "WALLS", "62", "1", "10", "0", "20", "0", "11", "10",
                       "21", "5", "31", "-2.5", "39", "0.25", "999", "comment", "5", "1F",
                       "0", "CIRCLE"}),
                  // clang-format on
                  2, kLayers);
  ASSERT_EQ(r.Read(ReadLine), 1);
  EXPECT_EQ(r.state()->entityCount, 1);
  // The reader learns that the LINE is over only by reading the next code 0, so that group must
  // stay current for whoever reads the CIRCLE.
  EXPECT_EQ(r.group().code, 0);
  EXPECT_STREQ(r.group().value, "CIRCLE");
  DxfEntity e = r.Record(0);
  EXPECT_EQ(+e.kind, kDxfLine);
  EXPECT_EQ(+e.attachSize, 0);
  EXPECT_EQ(+e.attachData, nullptr);
  EXPECT_EQ(+e.payload.line.thickness, 0.25);
  // Fetched by byte offset, since a point inside a packed record may not be aligned.
  Pnt3d start = PointAt(e, offsetof(DxfLinePayload, start));
  Pnt3d end = PointAt(e, offsetof(DxfLinePayload, end));
  EXPECT_EQ(start.x, 0.0);
  EXPECT_EQ(start.y, 0.0);
  EXPECT_EQ(end.x, 10.0);
  EXPECT_EQ(end.y, 5.0);
  EXPECT_EQ(end.z, -2.5);
  EXPECT_EQ(r.state()->extMin.x, 0.0);
  EXPECT_EQ(r.state()->extMin.y, 0.0);
  EXPECT_EQ(r.state()->extMax.x, 10.0);
  EXPECT_EQ(r.state()->extMax.y, 5.0);
  EXPECT_EQ(r.LocksLeft(), 0) << "the table is unlocked again";
}

TEST(ReadLine, AnEmptyEntityIsAllZeroAtTheOrigin) {
  EntityReading r(Dxf({"0", "LINE", "0", "LINE"}));
  ASSERT_EQ(r.Read(ReadLine), 1);
  DxfEntity e = r.Record(0);
  // Compares the whole payload, so leftover bytes in fields that no group set would show too.
  const unsigned char zero[kDxfPayloadSize] = {};
  EXPECT_EQ(std::memcmp(e.payload.bytes, zero, sizeof zero), 0);
  EXPECT_EQ(r.state()->extMax.x, 0.0);
  EXPECT_EQ(r.state()->extMin.y, 0.0);
  // The second LINE ends the first and is left unread, though its name is the same.
  EXPECT_STREQ(r.group().value, "LINE");
}

// A number is read as far as it makes sense: "abc" gives 0, " 7.5x" gives 7.5, and a value too
// large for a double becomes an infinity of its sign.
TEST(ReadLine, NumbersThatAreNotNumbersOrOverflow) {
  // clang-format off
  EntityReading r(Dxf({"0", "LINE", "10", "abc", "20", "1e999", "30", "-1e999", "11", " 7.5x",
                       "21", "", "39", "0x10", "0", "ENDSEC"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadLine), 1);
  DxfEntity e = r.Record(0);
  Pnt3d start = PointAt(e, offsetof(DxfLinePayload, start));
  Pnt3d end = PointAt(e, offsetof(DxfLinePayload, end));
  EXPECT_EQ(start.x, 0.0);
  EXPECT_EQ(start.y, INFINITY);
  EXPECT_EQ(start.z, -INFINITY);
  EXPECT_EQ(end.x, 7.5);
  EXPECT_EQ(end.y, 0.0);
  // Hexadecimal is not accepted: "0x10" stops at the x and gives 0, where C's strtod would give
  // 16.
  EXPECT_EQ(+e.payload.line.thickness, 0.0);
}

TEST(ReadLine, CutOffOrTableFull) {
  // A file that ends inside the entity, after its code line or its value line.
  const struct {
    // Cut after a whole group, after a code without its value, and after the closing 0 without a
    // name, which does not yet end the entity.
    const char* text;
    int32_t line;  // where reading stopped
  } cases[] = {{"0\nLINE\n10\n1.0\n", 4}, {"0\nLINE\n10\n", 3}, {"0\nLINE\n10\n1\n0", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EntityReading r(c.text);
    EXPECT_EQ(r.Read(ReadLine), 0);
    EXPECT_EQ(GetErrorStatus(), 2);
    EXPECT_EQ(r.state()->entityCount, 1) << "the record stays, as far as it was read";
    EXPECT_EQ(r.LocksLeft(), 0) << "the table is unlocked again";
    EXPECT_EQ(r.StopLine(), c.line);
  }
  // Room for no records. The status is 2 as for a cut-off file, so the stop line tells the two
  // apart.
  EntityReading full(Dxf({"0", "LINE", "0", "ENDSEC"}), 0);
  EXPECT_EQ(full.Read(ReadLine), 0);
  EXPECT_EQ(GetErrorStatus(), 2);
  EXPECT_EQ(full.StopLine(), 2) << "refused at its name, before its groups";
}

// The end (2, 1) less the base is (1, 0), turned to (0, 1), then moved to (10, 11). Z and
// thickness pass through unchanged.
TEST(ReadLine, PlacedByAnInsert) {
  // Block base (1, 1), inserted at (10, 10) turned a quarter counter-clockwise.
  const DxfInsert insert = MakeInsert(1, 1, 10, 10, 1, 1, 90);
  // clang-format off
  EntityReading r(Dxf({"0", "LINE", "10", "1", "20", "1", "30", "2", "11", "2", "21", "1",
                       "31", "2", "39", "3", "0", "ENDSEC"}));
  // clang-format on
  ASSERT_EQ(r.Read(ReadLine, &insert), 1);
  DxfEntity e = r.Record(0);
  Pnt3d start = PointAt(e, offsetof(DxfLinePayload, start));
  Pnt3d end = PointAt(e, offsetof(DxfLinePayload, end));
  EXPECT_EQ(start.x, 10.0);
  EXPECT_EQ(start.y, 10.0);
  // Exact comparison holds even if the cosine of 90 degrees comes out near 6e-17, as that is lost
  // when added to 10.
  EXPECT_EQ(end.x, 10.0);
  EXPECT_EQ(end.y, 11.0);
  EXPECT_EQ(end.z, 2.0);
  EXPECT_EQ(+e.payload.line.thickness, 3.0);
  // Extents grow by the placed points; the block's own coordinates would give 1 here.
  EXPECT_EQ(r.state()->extMax.y, 11.0);
}

}  // namespace
