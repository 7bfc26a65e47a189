// What a load draws and in which colour: entities of layers that are off or frozen, layer 0
// inside blocks, paper space, through both passes of the ENTITIES reader; true colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/DxfReader.h"
#include "tests/support/DrawingRecords.h"
#include "tests/support/TestSupport.h"

namespace {

struct LayerEntry {
  const char* name;
  int colour;  // negative: off
  int flags;   // 1: frozen
  const char* lineType;
  const char* trueColour = nullptr;  // group 420
};

// A TABLES section with a LAYER table of `layers`, then BLOCKS and ENTITIES.
std::string Drawing(const std::vector<LayerEntry>& layers, const std::string& blocks,
                    const std::string& entities) {
  std::string tables = Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70"}) +
                       std::to_string(layers.size()) + "\n";
  for (const LayerEntry& l : layers) {
    tables += std::string("0\nLAYER\n2\n") + l.name + "\n70\n" + std::to_string(l.flags) +
              "\n62\n" + std::to_string(l.colour) + "\n6\n" + l.lineType + "\n";
    if (l.trueColour != nullptr) tables += std::string("420\n") + l.trueColour + "\n";
  }
  tables += Dxf({"0", "ENDTAB", "0", "ENDSEC"});
  return tables + ::Drawing(blocks, entities);
}

// Layer 0 white; WALLS red and dashed; DOORS green; OFF (blue, switched off); FROZEN.
const std::vector<LayerEntry> kLayers = {{"0", 7, 0, "CONTINUOUS"},
                                         {"WALLS", 1, 0, "DASHED"},
                                         {"DOORS", 3, 0, "CONTINUOUS"},
                                         {"OFF", -5, 0, "CONTINUOUS"},
                                         {"FROZEN", 6, 1, "CONTINUOUS"}};

// A LINE from (x, 0) to (x + 1, 1) on `layer` (none when null), BYLAYER.
std::string LineOn(const char* layer, double x, const char* more = "") {
  std::string s = "0\nLINE\n";
  if (layer != nullptr) s += std::string("8\n") + layer + "\n";
  return s + more + "10\n" + std::to_string(x) + "\n20\n0\n11\n" + std::to_string(x + 1) +
         "\n21\n1\n";
}

std::string InsertOn(const char* block, const char* layer, const char* more = "") {
  std::string s = std::string("0\nINSERT\n2\n") + block + "\n";
  if (layer != nullptr) s += std::string("8\n") + layer + "\n";
  return s + more;
}

// The lines of a read drawing: their start x, colour and line type.
struct LineRecord {
  double x;
  uint32_t colour;
  int32_t lineType;
  bool operator==(const LineRecord& o) const {
    return x == o.x && colour == o.colour && lineType == o.lineType;
  }
};

std::vector<LineRecord> LinesOf(const DxfReadState* state) {
  std::vector<LineRecord> lines;
  Entities e(state);
  for (int i = 0; i < e.count(); ++i) {
    EXPECT_EQ(e.at(i).kind, kDxfLine);
    lines.push_back({e.lineStart(i).x, e.at(i).payload.line.colour, e.at(i).payload.line.lineType});
  }
  return lines;
}

void PrintTo(const LineRecord& r, std::ostream* os) {
  *os << "{x " << r.x << ", colour " << std::hex << r.colour << std::dec << ", type " << r.lineType
      << "}";
}

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
constexpr int32_t kDashed = 10;

struct VisibilityCase {
  const char* name;
  std::string blocks;
  std::string entities;
  std::vector<LineRecord> lines;
};

TEST(Visibility, HiddenLayersAndLayerZeroInBlocks) {
  // B holds a line on 0, one naming no layer, one on OFF, one on FROZEN and one on DOORS.
  const std::string b = Block("B", 0, 0,
                              LineOn("0", 1) + LineOn(nullptr, 2) + LineOn("OFF", 3) +
                                  LineOn("FROZEN", 4) + LineOn("DOORS", 5));
  // Three levels: INNER's line on 0, inserted on 0 by MID, inserted on 0 by OUTER.
  const std::string nested = Block("INNER", 0, 0, LineOn("0", 7)) +
                             Block("MID", 0, 0, InsertOn("INNER", "0")) +
                             Block("OUTER", 0, 0, InsertOn("MID", "0") + LineOn("OFF", 8));
  const VisibilityCase cases[] = {
      {"off and frozen layers at top level",
       "",
       LineOn("OFF", 1) + LineOn("WALLS", 2) + LineOn("FROZEN", 3) + LineOn("DOORS", 4),
       {{2, kRed, kDashed}, {4, kGreen, 0}}},
      {"a block on a visible layer: layer 0 takes it, hidden layers stay hidden",
       b,
       InsertOn("B", "WALLS"),
       {{1, kRed, kDashed}, {2, kRed, kDashed}, {5, kGreen, 0}}},
      {"a block inserted on layer 0 at top level",
       b,
       InsertOn("B", "0"),
       {{1, kWhite, 0}, {2, kWhite, 0}, {5, kGreen, 0}}},
      {"an INSERT on an off or a frozen layer draws nothing of its block",
       b,
       InsertOn("B", "OFF") + InsertOn("B", "FROZEN") + LineOn("DOORS", 9),
       {{9, kGreen, 0}}},
      {"three levels of layer 0 take the outermost INSERT's layer",
       nested,
       InsertOn("OUTER", "WALLS"),
       {{7, kRed, kDashed}}},
      {"three levels under an off layer are hidden", nested, InsertOn("OUTER", "OFF"), {}},
      {"a DIMENSION's block takes its layer",
       Block("*D1", 0, 0, LineOn("0", 6)),
       "0\nDIMENSION\n8\nWALLS\n2\n*D1\n",
       {{6, kRed, kDashed}}},
      {"invisible entities (60 = 1), as a block's visibility states leave them, are hidden",
       Block("STATES", 0, 0, LineOn("0", 1, "60\n1\n") + LineOn("0", 2, "60\n0\n")),
       InsertOn("STATES", "WALLS") + LineOn("DOORS", 3, "60\n1\n") +
           InsertOn("STATES", "0", "60\n1\n"),
       {{2, kRed, kDashed}}},
  };
  for (const VisibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(kLayers, c.blocks, c.entities)), 1);
    EXPECT_EQ(LinesOf(state.get()), c.lines);
  }
}

TEST(Visibility, HiddenEntitiesLeaveTheExtentsAsTheyWere) {
  StateHolder state;
  ASSERT_EQ(
      ReadDrawing(state.get(),
                  Drawing(kLayers, "", LineOn("OFF", -50) + LineOn("0", 1) + LineOn("FROZEN", 60))),
      1);
  EXPECT_EQ(state->entityCount, 1);
  ExpectXY(state->extMin, 1, 0);
  ExpectXY(state->extMax, 2, 1);
}

TEST(Visibility, DroppedEntitiesOfManyRecordsFitTheTable) {
  // A hidden MTEXT of three lines and a hidden HATCH of two paths after the last visible
  // record: each is read into the table before it is dropped.
  const std::string mtext = "0\nMTEXT\n8\nOFF\n1\none\\Ptwo\\Pthree\n";
  const std::string hatch =
      "0\nHATCH\n8\nFROZEN\n70\n0\n91\n2\n92\n2\n72\n1\n73\n1\n93\n3\n10\n0\n20\n0\n10\n1\n"
      "20\n0\n10\n1\n20\n1\n92\n2\n72\n1\n73\n1\n93\n3\n10\n5\n20\n5\n10\n6\n20\n5\n10\n6\n"
      "20\n6\n";
  StateHolder state;
  ASSERT_EQ(ReadDrawing(state.get(), Drawing(kLayers, "", LineOn("0", 1) + mtext + hatch)), 1);
  EXPECT_EQ(LinesOf(state.get()), (std::vector<LineRecord>{{1, kWhite, 0}}));
}

TEST(Visibility, PaperSpaceIsDrawnOnlyWithoutModelSpace) {
  // A title sheet: a line and an INSERT of a block in paper space (67 = 1).
  const std::string sheet = Block("TITLE", 0, 0, LineOn("0", 20));
  const std::string paper = LineOn("DOORS", 10, "67\n1\n") + InsertOn("TITLE", "0", "67\n1\n");
  const VisibilityCase cases[] = {
      {"model space beside paper space: the model alone",
       sheet,
       LineOn("WALLS", 1) + paper + LineOn("0", 2, "67\n0\n"),
       {{1, kRed, kDashed}, {2, kWhite, 0}}},
      {"paper space alone is drawn", sheet, paper, {{10, kGreen, 0}, {20, kWhite, 0}}},
      {"a model space of hidden entities only: the sheet is drawn",
       sheet,
       LineOn("OFF", 1) + paper,
       {{10, kGreen, 0}, {20, kWhite, 0}}},
      {"hidden layers stay hidden in paper space", sheet, LineOn("FROZEN", 10, "67\n1\n"), {}},
  };
  for (const VisibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(kLayers, c.blocks, c.entities)), 1);
    EXPECT_EQ(LinesOf(state.get()), c.lines);
  }
}

TEST(Colours, TrueColourOnTheEntityItsLayerAndItsInsert) {
  // TINTED: colour number 5 and the true colour 0x102030 (red 0x10, green 0x20, blue 0x30).
  std::vector<LayerEntry> layers = kLayers;
  layers.push_back({"TINTED", 5, 0, "CONTINUOUS", "1056816"});
  const uint32_t tinted = 0x302010;
  const uint32_t own = 0x563412;  // 420 = 0x123456, given by the entity
  const std::string blocks =
      Block("B", 0, 0, LineOn("0", 1) + LineOn("WALLS", 2, "62\n0\n") + LineOn("WALLS", 3));
  const VisibilityCase cases[] = {
      {"a layer's true colour is its colour", "", LineOn("TINTED", 1), {{1, tinted, 0}}},
      {"an own colour number wins over the layer's true colour",
       "",
       LineOn("TINTED", 1, "62\n1\n"),
       {{1, kRed, 0}}},
      {"the true colour wins over the colour number, before it or after it",
       "",
       LineOn("WALLS", 1, "62\n3\n420\n1193046\n") + LineOn("WALLS", 2, "420\n1193046\n62\n3\n") +
           LineOn("WALLS", 3, "420\n1193046\n62\n256\n"),
       {{1, own, kDashed}, {2, own, kDashed}, {3, own, kDashed}}},
      {"in a block, layer 0 and BYBLOCK take the INSERT's true colours",
       blocks,
       InsertOn("B", "TINTED", "420\n1193046\n"),
       {{1, tinted, 0}, {2, own, kDashed}, {3, kRed, kDashed}}},
  };
  for (const VisibilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    StateHolder state;
    ASSERT_EQ(ReadDrawing(state.get(), Drawing(layers, c.blocks, c.entities)), 1);
    EXPECT_EQ(LinesOf(state.get()), c.lines);
  }
}

}  // namespace
