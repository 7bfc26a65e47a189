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

// The palette built from its rules, independently of the reader's tables.
uint32_t ExpectedColour(int32_t n) {
  // Basic colours as red, green and blue switched on or off.
  const uint32_t on[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
  if (n >= 1 && n <= 7) return Rgb(on[n - 1][0] * 255, on[n - 1][1] * 255, on[n - 1][2] * 255);
  if (n == 8) return 0;
  if (n >= 9 && n <= 14) {
    return Rgb(on[n - 9][0] * 128, on[n - 9][1] * 128, on[n - 9][2] * 128);
  }
  if (n == 15) return Rgb(128, 128, 128);
  if (n >= 16 && n <= 249) {
    // Six legs of the colour circle, each in four quarter steps.
    const uint32_t level[5] = {0x00, 0x40, 0x80, 0xC0, 0xFF};
    int entry = n / 10 - 1;
    int leg = entry / 4;
    int s = entry % 4;
    uint32_t up = level[s];
    uint32_t down = level[4 - s];
    uint32_t rgb[6][3] = {{255, up, 0},   {down, 255, 0}, {0, 255, up},
                          {0, down, 255}, {up, 0, 255},   {255, 0, down}};
    int shade = n % 10 > 8 ? 8 : n % 10;
    uint32_t f = static_cast<uint32_t>(8 - shade);
    return Rgb(rgb[leg][0] * f / 8, rgb[leg][1] * f / 8, rgb[leg][2] * f / 8);
  }
  if (n >= 250 && n <= 255) {
    uint32_t g = static_cast<uint32_t>(n - 250) * 0x33;
    return Rgb(g, g, g);
  }
  return 0;
}

TEST(DxfColor, WholePaletteAndOutside) {
  for (int32_t n = -300; n <= 1000; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(GetDxfColor(n), ExpectedColour(n));
  }
  EXPECT_EQ(GetDxfColor(INT_MIN), 0u);
  EXPECT_EQ(GetDxfColor(INT_MAX), 0u);
}

TEST(DxfColor, KnownValues) {
  const struct {
    int32_t n;
    uint32_t rgb;
    // clang-format off
  } cases[] = {{1, 0x0000FF},  {5, 0xFF0000},  {7, 0xFFFFFF},   {9, 0x000080}, {15, 0x808080},
               {16, 0x00003F}, {17, 0x00001F}, {18, 0},         {20, 0x0040FF}, {25, 0x00185F},
               {28, 0},        {29, 0},        {247, 0x08001F}, {249, 0},      {250, 0},
               {251, 0x333333}, {255, 0xFFFFFF}, {256, 0},      {0, 0},        {-3, 0}};
  // clang-format on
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
