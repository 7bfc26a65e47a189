// The device size, logical extents and starting attributes of a build, and the header
// written from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "builder/DxfBuilder.h"
#include "tests/support/BuilderFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fixtures::P;

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN makes every ordered comparison false, so a guard such as width <= 0 would let it through.
// The degenerate cases use it to show that the mapping catches it all the same.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// MapExtents clears this with memset and the tests compare its members byte for byte, so it must
// stay plain data.
struct Mapped {
  ViewMapping map;
  VectImageHeader header;
  DrawInfo drawInfo;
};

// Maps extents min..max at the requested size and writes a header from it.
Mapped MapExtents(Pnt3d min, Pnt3d max, int32_t width, int32_t height) {
  Mapped m;
  // Clears padding and reserved fields too, so a byte that neither call writes reads as zero in
  // the checks and cannot differ from run to run.
  std::memset(&m, 0, sizeof m);
  DxfReadState state;
  std::memset(&state, 0, sizeof state);
  state.extMin = min;
  state.extMax = max;
  InitDrawInfoLD(&m.drawInfo);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one. The mapping comes first, since the header is built from m.map.
  EXPECT_EQ(SetViewMapping(&m.drawInfo, &m.map, &state, width, height), 1);
  EXPECT_EQ(SetVectImageHeader(&m.header, m.map, &state), 1);
  return m;
}

// Cases fill this by position, so a new field belongs at the end. w and h are the expected device
// size as positive numbers; the test negates h where the y extent is stored.
struct SizeCase {
  const char* name;
  Pnt3d min, max;
  int32_t width, height;
  int32_t w, h, windowX, windowY;
};

TEST(ViewMapping, FitsTheExtentsIntoTheRequestedSize) {
  // The side that limits the scale gets 16000 window units, the other its share with the fraction
  // cut off: 300 x 100 is limited by its width, giving 800 x 266 pixels and 16000 x 5333 units.
  // 1.001 has no exact double and lies slightly below, so 16016 becomes 16015. One bad dimension
  // discards both: 1000 x -1 maps as 800 x 600, not as 1000 wide.
  const SizeCase cases[] = {
      {"100 x 50", P(0, 0), P(100, 50), 800, 600, 800, 400, 16000, 8000},
      {"50 x 100", P(0, 0), P(50, 100), 800, 600, 300, 600, 8000, 16000},
      {"square", P(-7, -7), P(3, 3), 800, 600, 600, 600, 16000, 16000},
      {"1.001 x 1", P(0, 0), P(1.001, 1.0), 800, 600, 600, 600, 16015, 16000},
      {"300 x 100", P(0, 0), P(300, 100), 800, 600, 800, 266, 16000, 5333},
      {"width 0 is 800 x 600", P(0, 0), P(100, 50), 0, 600, 800, 400, 16000, 8000},
      {"height -1 is 800 x 600", P(0, 0), P(100, 50), 1000, -1, 800, 400, 16000, 8000},
      {"100 x 50 in 1000 x 1000", P(0, 0), P(100, 50), 1000, 1000, 1000, 500, 16000, 8000},
      {"reversed corners are a size too", P(100, 50), P(0, 0), 800, 600, 800, 400, 16000, 8000},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mapped m = MapExtents(c.min, c.max, c.width, c.height);
    EXPECT_EQ(m.map.viewportExtX, c.w);
    // Drawing y grows upwards and device y downwards, hence the negative extent with its origin at
    // the bottom edge, h.
    EXPECT_EQ(m.map.viewportExtY, -c.h);
    EXPECT_EQ(m.map.viewportOrgY, c.h);
    EXPECT_EQ(m.map.windowExtX, c.windowX);
    EXPECT_EQ(m.map.windowExtY, c.windowY);
    EXPECT_EQ(m.map.mapMode, 8);
    EXPECT_EQ(m.map.windowOrgX, 0);
    EXPECT_EQ(m.map.windowOrgY, 0);
    EXPECT_EQ(m.map.viewportOrgX, 0);
    for (int32_t r : m.map.reserved) EXPECT_EQ(r, 0);
    // The bounds include their last pixel, so 800 pixels end at 799, whereas crdMap keeps the full
    // 800.
    EXPECT_EQ(m.header.boundsRect.right, c.w - 1);
    EXPECT_EQ(m.header.boundsRect.bottom, c.h - 1);
    EXPECT_EQ(m.header.crdMap.width, c.w);
    EXPECT_EQ(m.header.crdMap.height, c.h);
  }
}

TEST(ViewMapping, HeaderOfA100By50Drawing) {
  Mapped m = MapExtents(P(10, 20, -1), P(110, 70, 2), 800, 600);
  const VectImageHeader& h = m.header;
  // Twelve bytes take in both NULs after the ten letters; a string comparison would stop at the
  // first.
  EXPECT_EQ(std::memcmp(h.tag, "VECTOR_DXF\0\0", 12), 0);
  EXPECT_EQ(h.boundsRect.left, 0);
  EXPECT_EQ(h.boundsRect.top, 0);
  EXPECT_EQ(h.boundsRect.right, 799);
  EXPECT_EQ(h.boundsRect.bottom, 399);
  EXPECT_EQ(h.frameRect.left, 0);
  EXPECT_EQ(h.frameRect.top, 0);
  // Both sides grow from the bounds by the same factor, about 35.28: 28187 / 799 and 14076 / 399.
  EXPECT_EQ(h.frameRect.right, 28187);
  EXPECT_EQ(h.frameRect.bottom, 14076);
  EXPECT_EQ(h.extMin.z, -1.0);
  EXPECT_EQ(h.extMax.x, 110.0);
  EXPECT_EQ(h.extMax.z, 2.0);
  // The minimum corner lies at the bottom left, the maximum at the top right.
  const CrdMap& c = h.crdMap;
  // The extents are 100 x 50, so the scale is 800 / 100 = 8. The y offset is then 400 + 8 * 20 =
  // 560, which puts y = 70 at 560 - 560 = 0.
  EXPECT_EQ(c.scaleX, 8.0);
  EXPECT_EQ(c.scaleY, -8.0);
  EXPECT_DOUBLE_EQ(c.offsetX + c.scaleX * 10, 0.0);
  EXPECT_DOUBLE_EQ(c.offsetY + c.scaleY * 20, 400.0);
  EXPECT_DOUBLE_EQ(c.offsetX + c.scaleX * 110, 800.0);
  EXPECT_DOUBLE_EQ(c.offsetY + c.scaleY * 70, 0.0);
  EXPECT_EQ(c.reserved30[0], 0);
  EXPECT_EQ(c.reserved30[1], 0);
  EXPECT_EQ(std::memcmp(&h.crdMapCopy, &h.crdMap, sizeof h.crdMap), 0);
  EXPECT_EQ(std::memcmp(&h.viewMap, &m.map, sizeof m.map), 0);
  for (int32_t r : h.reservedD0) EXPECT_EQ(r, 0);
  EXPECT_EQ(h.blockCount, 0);  // the driver's to write
}

// Drawings whose extents cannot be divided as they are: every size, window extent and
// map value stays finite and positive where it must, and the sizes are the documented
// fall-backs.
struct DegenerateCase {
  const char* name;
  Pnt3d min, max;
  int32_t width, height;
  int32_t w, h;  // expected device size
};

TEST(ViewMapping, DegenerateExtentsStayFinite) {
  // Unusable extents end as a square, 600 x 600 within 800 x 600. "far out and flat" also strains
  // the offset: at a scale of 600, 600 * 1e306 is beyond the range of a double. "a hair wide"
  // would be 0.0000006 pixels across, so it is raised to 1.
  const DegenerateCase cases[] = {
      // A zero extent takes the other one's: square.
      {"single point", P(5, 5), P(5, 5), 800, 600, 600, 600},
      {"only vertical lines", P(3, 0), P(3, 50), 800, 600, 600, 600},
      {"only horizontal lines", P(0, 3), P(50, 3), 800, 600, 600, 600},
      // No entities and no header extents: the reader's starting corners.
      {"no extents at all", P(2147483647.0, 2147483647.0), P(-2147483648.0, -2147483648.0), 800,
       600, 600, 600},
      {"infinite width", P(0, 0), P(kInf, 100), 800, 600, 600, 600},
      {"infinite corners", P(-kInf, -kInf), P(kInf, kInf), 800, 600, 600, 600},
      {"NaN corner", P(kNaN, 0), P(10, 20), 800, 600, 600, 600},
      {"NaN everywhere", P(kNaN, kNaN), P(kNaN, kNaN), 800, 600, 600, 600},
      {"difference overflows", P(-1e308, 0), P(1e308, 10), 800, 600, 600, 600},
      {"too small to divide by", P(0, 0), P(1e-300, 1e-300), 800, 600, 600, 600},
      {"far out and flat", P(1e306, 0), P(1e306, 1), 800, 600, 600, 600},
      // Extreme proportions keep at least one pixel.
      {"a hair wide", P(0, 0), P(1e-3, 1e6), 800, 600, 1, 600},
      {"a hair high", P(0, 0), P(1e6, 1e-3), 800, 600, 800, 1},
      {"largest request", P(0, 0), P(1, 1), INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const DegenerateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mapped m = MapExtents(c.min, c.max, c.width, c.height);
    EXPECT_EQ(m.map.viewportExtX, c.w);
    EXPECT_EQ(m.map.viewportExtY, -c.h);
    // The window extent has the same lower limit as the pixels: for "a hair wide", 16000 * 1e-9
    // would otherwise be cut to 0.
    EXPECT_GE(m.map.windowExtX, 1);
    EXPECT_GE(m.map.windowExtY, 1);
    const CrdMap& map = m.header.crdMap;
    for (double v : {map.scaleX, map.scaleY, map.offsetX, map.offsetY}) {
      EXPECT_TRUE(std::isfinite(v)) << v;
    }
    // The signs hold even for the reader's starting corners, where the maximum lies below the
    // minimum.
    EXPECT_GT(map.scaleX, 0.0);
    EXPECT_LT(map.scaleY, 0.0);
    EXPECT_EQ(std::memcmp(&m.header.crdMapCopy, &map, sizeof map), 0);
  }
  // The largest request saturates what no int32 can hold.
  Mapped big = MapExtents(P(0, 0), P(1, 1), INT32_MAX, INT32_MAX);
  EXPECT_EQ(big.header.boundsRect.right, INT32_MAX - 1);
  // INT32_MAX - 1 times about 35 does not fit, so the frame stops at the limit instead of wrapping
  // round.
  EXPECT_EQ(big.header.frameRect.right, INT32_MAX);
}

TEST(ViewMapping, StartingAttributes) {
  DrawInfo d;
  // A nonzero fill tells a field set to zero from one left alone. MapExtents is not used here
  // because it clears the DrawInfo first.
  std::memset(&d, 0xEE, sizeof d);  // stands for whatever the kit put there
  DxfReadState state;
  std::memset(&state, 0, sizeof state);
  state.extMax = P(10, 10);
  ViewMapping map;
  ASSERT_EQ(SetViewMapping(&d, &map, &state, 800, 600), 1);

  EXPECT_EQ(d.pen.style, 0);
  EXPECT_EQ(d.pen.widthX, 0);
  EXPECT_EQ(d.pen.colour, 0u);
  EXPECT_EQ(d.brush.style, 0);
  EXPECT_EQ(d.brush.colour, 0xFFFFFFu);
  EXPECT_EQ(d.brush.hatch, 0);
  EXPECT_EQ(d.font.height, 0);
  EXPECT_EQ(d.font.width, 0);
  EXPECT_EQ(d.font.escapement, 0);
  EXPECT_EQ(d.font.orientation, 0);
  EXPECT_EQ(d.font.weight, 0);
  // The OR is zero only if each of the three is; a failure does not tell which one was set.
  EXPECT_EQ(d.font.italic | d.font.underline | d.font.strikeOut, 0);
  EXPECT_EQ(d.font.charSet, 128);
  EXPECT_EQ(d.font.outPrecision | d.font.clipPrecision | d.font.quality, 0);
  EXPECT_EQ(d.font.pitchAndFamily, 0x10);
  // Full-width "MS P Gothic" in code page 932, then NUL.
  const unsigned char face[16] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                  0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0x00};
  EXPECT_EQ(std::memcmp(d.font.faceName, face, sizeof face), 0);
  EXPECT_EQ(d.bkMode, 1);
  EXPECT_EQ(d.bkColor, 0xFFFFFFu);
  EXPECT_EQ(d.reserved90[0], 0);
  EXPECT_EQ(d.reserved90[1], 0);
  EXPECT_EQ(d.textHeight, 0.0);
  EXPECT_EQ(d.reservedA0, 0.0);

  // What the builder does not set stays as it was.
  const int32_t kept = static_cast<int32_t>(0xEEEEEEEE);
  EXPECT_EQ(d.pen.widthY, kept);
  EXPECT_EQ(d.textColor, 0xEEEEEEEEu);
  EXPECT_EQ(d.textAlign, kept);
  // The name is not padded to the end of its field: bytes after the NUL keep the fill. The cast
  // matters where char is signed, as 0xEE would read as -18.
  for (int k = 16; k < 32; ++k) EXPECT_EQ(static_cast<unsigned char>(d.font.faceName[k]), 0xEE);
  for (unsigned char b : d.kit10) EXPECT_EQ(b, 0xEE);
  for (unsigned char b : d.kit68) EXPECT_EQ(b, 0xEE);
  for (unsigned char b : d.kit7C) EXPECT_EQ(b, 0xEE);
  for (unsigned char b : d.kit84) EXPECT_EQ(b, 0xEE);
}

TEST(ViewMapping, MissingArgumentsAreError2) {
  DrawInfo d{};
  ViewMapping map{};
  DxfReadState state;
  std::memset(&state, 0, sizeof state);
  VectImageHeader header{};
  // The call under test is an argument, so it has already run when this body starts. The status is
  // therefore cleared at the end, ready for the next call; clearing it at the start would wipe out
  // the 2 being checked.
  auto check = [](const char* name, int result) {
    SCOPED_TRACE(name);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetErrorStatus(), 2);
    SetErrorStatus(0);
  };
  SetErrorStatus(0);
  check("no drawInfo", SetViewMapping(nullptr, &map, &state, 800, 600));
  check("no view mapping", SetViewMapping(&d, nullptr, &state, 800, 600));
  check("no state", SetViewMapping(&d, &map, nullptr, 800, 600));
  check("no header", SetVectImageHeader(nullptr, map, &state));
  check("header without state", SetVectImageHeader(&header, map, nullptr));
}

}  // namespace
