// Colour numbers, line-type names, pen styles and layer look-ups.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "reader/DxfReader.h"
#include "reader/groups/EntityGroups.h"
#include "tests/support/EntityReading.h"
#include "tests/support/TestSupport.h"

namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// The standard palette of DXF drawings, as CAD programs draw it: the basic colours 1 to 7,
// then the greys 8 and 9, the shades of 10 to 249 (a hue full, pale, darker and pale, ...)
// and the greys 250 to 255.
TEST(DxfColor, StandardPalette) {
  const struct {
    int32_t n;
    uint32_t rgb;
  } cases[] = {
      {1, Rgb(255, 0, 0)},
      {2, Rgb(255, 255, 0)},
      {3, Rgb(0, 255, 0)},
      {4, Rgb(0, 255, 255)},
      {5, Rgb(0, 0, 255)},
      {6, Rgb(255, 0, 255)},
      {7, Rgb(255, 255, 255)},
      {8, Rgb(128, 128, 128)},
      {9, Rgb(192, 192, 192)},
      {12, Rgb(165, 0, 0)},
      {30, Rgb(255, 127, 0)},
      {31, Rgb(255, 191, 127)},
      {250, Rgb(0, 0, 0)},
      {251, Rgb(101, 101, 101)},
      {252, Rgb(102, 102, 102)},
      {253, Rgb(153, 153, 153)},
      {254, Rgb(204, 204, 204)},
      {255, Rgb(255, 255, 255)},
      // BYBLOCK, off, BYLAYER and beyond have none.
      {0, 0},
      {-3, 0},
      {256, 0},
      {1000, 0},
      {INT_MIN, 0},
      {INT_MAX, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(GetDxfColor(c.n), c.rgb);
  }
}

TEST(DxfLineType, NamesAndPenStyles) {
  // clang-format off
  const char* names[] = {"BORDER",  "BORDER2",  "BORDERX2",  "CENTER",  "CENTER2",
                         "CENTERX2", "DASHDOT", "DASHDOT2",  "DASHDOTX2", "DASHED",
                         "DASHED2", "DASHEDX2", "DIVIDE",    "DIVIDE2", "DIVIDEX2",
                         "DOT",     "DOT2",     "DOTX2",     "HIDDEN",  "HIDDEN2",
                         "HIDDENX2", "PHANTOM", "PHANTOM2",  "PHANTOMX2"};
  // clang-format on
  const int32_t pens[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 4, 4, 4, 2, 2, 2, 1, 1, 1, 4, 4, 4};
  for (int32_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(GetDxfLineTypeNo(names[i]), i + 1);
    EXPECT_EQ(GetDxfPenStyle(i + 1), pens[i]);
  }
  for (const char* other : {"CONTINUOUS", "BYLAYER", "BYBLOCK", "dashed", "PHANTOMX3", "",
                            "DASHED ", " DASHED", "DOT22"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(GetDxfLineTypeNo(other), 0);
  }
  for (int32_t n : {0, -1, 25, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GetDxfPenStyle(n), 0);
  }
  // The names that the writer's fixed layers carry come back as their pen styles.
  const struct {
    const char* name;
    int32_t pen;
  } written[] = {{"CONTINUOUS", 0}, {"HIDDEN2", 1}, {"DOT2", 2}, {"CENTER2", 3}, {"PHANTOM2", 4}};
  for (const auto& w : written) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(GetDxfPenStyle(GetDxfLineTypeNo(w.name)), w.pen);
  }
}

TEST(LayerLookUp, Cases) {
  const std::vector<TestLayer> layers = {
      {"WALLS", 3, 10}, {"OFF", -5, 4}, {"BYLAYER", 256, 2}, {"WALLS", 1, 16}, {"", 7, 19}};
  const struct {
    const char* value;
    uint32_t colour;
    int32_t lineType;
  } cases[] = {
      {"WALLS", 0x00FF00, 10},  // the first of two equal names counts
      {"walls", 0, 0},          // names are compared exactly
      {"OFF", 0xFF0000, 4},     // a layer switched off keeps its colour (its entities hide)
      {"BYLAYER", 0, 2},        // so does colour 256
      {"DOORS", 0, 0},          // no such layer
      {"", 0xFFFFFF, 19},       // an unfilled record's empty name matches an empty value
  };
  // The look-up as an entity's group 8 makes it.
  auto layerOf = [](DxfReadState* state, const char* name) {
    state->group.code = 8;
    std::strcpy(state->group.value, name);
    DxfEntityAttributes attributes(nullptr);  // at top level
    EXPECT_EQ(ApplyAttributeGroup(state, &attributes, kWithLineType), 1);
    return attributes;
  };
  StateHolder state;
  EntityReading::SetLayers(state.get(), layers);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    DxfEntityAttributes a = layerOf(state.get(), c.value);
    EXPECT_EQ(a.colour, c.colour);
    EXPECT_EQ(a.lineType, c.lineType);
  }
  state->layerCount = 0;  // an empty table
  DxfEntityAttributes a = layerOf(state.get(), "WALLS");
  EXPECT_EQ(a.colour, 0u);
  EXPECT_EQ(a.lineType, 0);
}

}  // namespace
