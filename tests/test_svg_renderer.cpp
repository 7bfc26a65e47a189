// The SVG renderer and the text decoding of gvzdxf, on images built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/GlobalMemory.h"
#include "plugin/VectImage.h"
#include "tests/support/TestSupport.h"
#include "tools/gvzdxf/SvgRenderer.h"
#include "tools/gvzdxf/TextDecode.h"

namespace {

struct DevicePointForTest {
  double x;
  double y;
};

// An image of W x H = 200 x 100 pixels over the drawing rectangle (0, 0) to (20, 10):
// a drawing unit is 10 pixels and device y grows downwards.
class HandImage {
 public:
  explicit HandImage(int records) : words_((kVectHeaderSize + kMetaBlockSize * records) / 4) {
    VectImageHeader* h = header();
    std::memcpy(h->tag, kVectImageTag, sizeof kVectImageTag);
    h->extMax = Pnt3d{20, 10, 0};
    h->crdMap = CrdMap{10.0, -10.0, 0.0, 100.0, 200.0, 100.0, {0, 0}};
    h->blockCount = records;
    h->viewMap.mapMode = 8;
    h->viewMap.viewportExtX = 200;
    h->viewMap.viewportExtY = -100;
  }
  ~HandImage() {
    for (HGLOBAL block : blocks_) {
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }

  VectImageHeader* header() { return reinterpret_cast<VectImageHeader*>(words_.data()); }

  // Record i of the given type, drawn with a solid pen and a hollow brush of `colour`.
  MetaBlock* Record(int i, int32_t blockType, int32_t drawKind, uint32_t colour,
                    std::vector<Pnt3d> points) {
    MetaBlock* r = MetaBlockAt(header(), i);
    r->blockType = blockType;
    r->drawKind = drawKind;
    r->drawInfo.pen.colour = colour;
    r->drawInfo.brush.style = 1;
    r->pointCount = static_cast<int32_t>(points.size());
    r->drawCount = r->pointCount;
    Pnt3d* dest = r->points;
    if (points.size() > static_cast<size_t>(kMetaInlinePoints)) {
      dest = static_cast<Pnt3d*>(Alloc(points.size() * sizeof(Pnt3d)));
      r->paraMem = dest;
    }
    std::memcpy(static_cast<void*>(dest), points.data(), points.size() * sizeof(Pnt3d));
    return r;
  }

  // A TEXT record of `bytes`, its block inline when it fits, as the builder makes it.
  MetaBlock* Text(int i, Pnt3d at, const std::string& bytes, int32_t align, double height) {
    MetaBlock* r = Record(i, kMetaText, kEmrExtTextOutA, 0, {at, at});
    r->drawInfo.textColor = 0x00FF00;
    r->drawInfo.textAlign = align;
    r->drawInfo.textHeight = -height;
    r->drawInfo.font.charSet = 128;
    uint32_t size = 12 + 5 * static_cast<uint32_t>(bytes.size());
    unsigned char* block = r->params;
    if (size > kMetaParamsSize) {
      block = static_cast<unsigned char*>(Alloc(size));
      r->paraMem = block;
    }
    int32_t length = static_cast<int32_t>(bytes.size());
    std::memcpy(block, &length, sizeof length);
    std::memcpy(block + 12, bytes.data(), bytes.size());
    return r;
  }

 private:
  void* Alloc(size_t size) {
    HGLOBAL block = GlobalAlloc(0x42, size);
    blocks_.push_back(block);
    return GlobalLock(block);
  }

  std::vector<uint32_t> words_;
  std::vector<HGLOBAL> blocks_;
};

std::string Render(HandImage* image, const SvgOptions& options = SvgOptions{}) {
  return RenderSvg(image->header(), image->header()->blockCount, options);
}

void ExpectHas(const std::string& svg, const std::string& part) {
  EXPECT_NE(svg.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << svg;
}

TEST(SvgRenderer, DrawsEachKindInDevicePixels) {
  HandImage image(9);
  image.Record(0, kMetaLine, kEmrLineTo, 0x0000FF, {{1, 1, 0}, {5, 1, 0}});
  MetaBlock* solid = image.Record(1, kMetaSolid, kEmrPolygon, 0xFF0000,
                                  {{10, 0, 0}, {12, 0, 0}, {12, 2, 0}, {10, 2, 0}});
  solid->drawInfo.brush = LogBrush{0, 0xFF0000, 0};
  image.Record(2, kMetaCircle, kEmrEllipse, 0x00FFFF, {{1, 9, 0}, {3, 7, 0}});
  // A quarter arc of radius 2 about (15, 5), from east to north.
  image.Record(3, kMetaArc, kEmrArc, 0x000000, {{13, 3, 0}, {17, 7, 0}, {17, 5, 0}, {15, 7, 0}});
  MetaBlock* dashed =
      image.Record(4, kMetaPolyline, kEmrPolyline, 0x808080, {{0, 5, 0}, {2, 6, 0}, {4, 5, 0}});
  dashed->drawInfo.pen.style = 3;
  // A point on the extents' lower edge: device y = H, one past the page, drawn on it.
  MetaBlock* point = image.Record(5, kMetaPoint, kEmrSetPixelV, 0, {{19.95, 0, 0}});
  uint32_t pointColour = 0xFF00FF;
  std::memcpy(point->params, &pointColour, sizeof pointColour);
  // A triangle face whose last edge (flag 4: the third) is invisible.
  MetaBlock* face =
      image.Record(6, kMeta3DFace, kEmrPolyline, 0x00FF00, {{5, 5, 1}, {7, 5, 2}, {6, 7, 3}});
  int32_t flags = 4;
  std::memcpy(face->params + 12, &flags, sizeof flags);
  image.Text(7, {10, 5, 0}, "AB", 24 + 6, 1.5);
  // A quad whose second edge is invisible: the outline breaks there and closes.
  MetaBlock* quad = image.Record(8, kMeta3DFace, kEmrPolyline, 0x00FF00,
                                 {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  flags = 2;
  std::memcpy(quad->params + 12, &flags, sizeof flags);

  std::string svg = Render(&image);
  ExpectHas(svg, "width=\"200\" height=\"100\" viewBox=\"0 0 200 100\"");
  ExpectHas(svg, "<line x1=\"10\" y1=\"90\" x2=\"50\" y2=\"90\" stroke=\"#ff0000\"/>");
  ExpectHas(svg,
            "<polygon points=\"100,100 120,100 120,80 100,80\" fill=\"#0000ff\" "
            "stroke=\"#0000ff\"/>");
  ExpectHas(svg,
            "<ellipse cx=\"20\" cy=\"20\" rx=\"10\" ry=\"10\" fill=\"none\" "
            "stroke=\"#ffff00\"/>");
  // Counter-clockwise on the page: from (170, 50) up to (150, 30), the short way round.
  ExpectHas(svg, "<path d=\"M170,50 A 20 20 0 0 0 150,30\" fill=\"none\" stroke=\"#000000\"/>");
  ExpectHas(svg, "fill-rule=\"evenodd\"");
  ExpectHas(svg,
            "<polyline points=\"0,50 20,40 40,50\" fill=\"none\" stroke=\"#808080\" "
            "stroke-dasharray=\"8 3 2 3\"/>");
  ExpectHas(svg, "<rect x=\"199\" y=\"99\" width=\"1\" height=\"1\" fill=\"#ff00ff\"/>");
  ExpectHas(svg, "<path d=\"M50,50 L70,50 L60,30\" fill=\"none\" stroke=\"#00ff00\"");
  ExpectHas(svg, "<path d=\"M0,100 L10,100 M10,90 L0,90 L0,100\"");
  ExpectHas(svg,
            "<text x=\"100\" y=\"50\" font-size=\"15\" text-anchor=\"middle\" "
            "fill=\"#00ff00\">AB</text>");
}

TEST(SvgRenderer, ArcsTurnCounterClockwiseWhateverTheirAngles) {
  struct Case {
    Pnt3d start, end;
    const char* path;
  };
  // Circle of radius 2 about (10, 5), device centre (100, 50), radius 20 pixels; drawn in
  // pieces of a quarter turn at the most.
  const Case cases[] = {
      // North to east: three quarters, the long way.
      {{10, 7, 0},
       {12, 5, 0},
       "M100,30 A 20 20 0 0 0 80,50 A 20 20 0 0 0 100,70 A 20 20 0 0 0 120,50"},
      // West to east through the south: a half.
      {{8, 5, 0}, {12, 5, 0}, "M80,50 A 20 20 0 0 0 100,70 A 20 20 0 0 0 120,50"},
      // Radial points off the circle still give the points on it.
      {{10, 100, 0}, {-50, 5, 0}, "M100,30 A 20 20 0 0 0 80,50"},
      // The same ray twice: the whole circle.
      {{12, 5, 0},
       {14, 5, 0},
       "M120,50 A 20 20 0 0 0 100,30 A 20 20 0 0 0 80,50 A 20 20 0 0 0 100,70 A 20 20 0 0 0 "
       "120,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HandImage image(1);
    image.Record(0, kMetaArc, kEmrArc, 0, {{8, 3, 0}, {12, 7, 0}, c.start, c.end});
    ExpectHas(Render(&image), std::string("<path d=\"") + c.path + "\"");
  }
}

// The centre that an SVG renderer finds for the circular arc "A r r 0 0 0" from `from` to
// `to` (SVG's conversion of an arc's endpoints to its centre).
DevicePointForTest SvgArcCentre(DevicePointForTest from, DevicePointForTest to, double r) {
  const double x1 = (from.x - to.x) / 2;
  const double y1 = (from.y - to.y) / 2;
  const double d2 = x1 * x1 + y1 * y1;
  const double coef = d2 >= r * r ? 0.0 : -std::sqrt((r * r - d2) / d2);  // flags equal
  return {coef * y1 + (from.x + to.x) / 2, -coef * x1 + (from.y + to.y) / 2};
}

// The pieces "A rx ry 0 0 0 x,y" of the first path of the picture, after its "M x,y".
std::vector<DevicePointForTest> ArcEnds(const std::string& svg, double* radius) {
  std::vector<DevicePointForTest> ends;
  size_t at = svg.find("<path d=\"M");
  if (at == std::string::npos) return ends;
  std::istringstream in(svg.substr(at + 10, svg.find('"', at + 10) - at - 10));
  DevicePointForTest p;
  char comma;
  in >> p.x >> comma >> p.y;
  ends.push_back(p);
  std::string a;
  double ry, rotation;
  int large, sweep;
  while (in >> a >> *radius >> ry >> rotation >> large >> sweep >> p.x >> comma >> p.y) {
    ends.push_back(p);
  }
  return ends;
}

// Arcs at 2048 pixels: a half circle whose every piece has its centre where the circle's
// is (ends rounded to 0.01 pixel move the centre of a half-turn arc by pixels), and an arc
// a hair short of a whole turn, whose ends round onto each other, drawn whole.
TEST(SvgRenderer, ArcsKeepTheirCentreAndTheirLastHair) {
  const double kPixelsPerUnit = 100;  // 2000 x 1000 pixels over (0, 0) to (20, 10)
  struct Case {
    const char* name;
    double startDegrees, sweepDegrees;
  } cases[] = {{"half circle", 180.0, 180.0},
               {"half circle, ends turned", 123.4567, 180.0},
               {"359.99999 degrees", 30.0, 359.99999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandImage image(1);
    VectImageHeader* h = image.header();
    h->crdMap = CrdMap{kPixelsPerUnit, -kPixelsPerUnit, 0.0, 1000.0, 2000.0, 1000.0, {0, 0}};
    h->viewMap.viewportExtX = 2000;
    h->viewMap.viewportExtY = -1000;
    const Pnt3d centre{10.00037, 5.00041, 0};
    const double r = 4.0001337;
    auto at = [&](double degrees) {
      const double a = degrees * std::acos(-1.0) / 180;
      return Pnt3d{centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0};
    };
    image.Record(0, kMetaArc, kEmrArc, 0,
                 {{centre.x - r, centre.y - r, 0},
                  {centre.x + r, centre.y + r, 0},
                  at(c.startDegrees),
                  at(c.startDegrees + c.sweepDegrees)});
    double radius = 0;
    std::vector<DevicePointForTest> ends = ArcEnds(Render(&image), &radius);
    ASSERT_GE(ends.size(), 3u) << "drawn in pieces";
    const DevicePointForTest want{centre.x * kPixelsPerUnit, 1000 - centre.y * kPixelsPerUnit};
    const double pi = std::acos(-1.0);
    auto angle = [&](DevicePointForTest p) { return std::atan2(want.y - p.y, p.x - want.x); };
    double turned = 0;
    for (size_t k = 1; k < ends.size(); ++k) {
      DevicePointForTest got = SvgArcCentre(ends[k - 1], ends[k], radius);
      EXPECT_NEAR(got.x, want.x, 0.02) << "piece " << k;
      EXPECT_NEAR(got.y, want.y, 0.02) << "piece " << k;
      double step = angle(ends[k]) - angle(ends[k - 1]);
      if (step <= -pi) step += 2 * pi;
      if (step > pi) step -= 2 * pi;
      EXPECT_GT(step, 0) << "piece " << k << " runs counter-clockwise";
      turned += step;
    }
    EXPECT_NEAR(turned * 180 / pi, c.sweepDegrees, 0.01);
  }
}

TEST(SvgRenderer, TextsSitAtTheirAlignmentPointDecodedAndEscaped) {
  HandImage image(5);
  // Shift-JIS by the font's character set, a degree sign, a stray byte and markup.
  image.Text(0, {2, 2, 0}, "\x82\xA0 45%%d \x81", 8, 1.0);
  image.Text(1, {4, 4, 0}, "a<b&\"c\"", 0, 2.0);
  // Long enough for parameter memory, turned by 90 degrees.
  MetaBlock* turned = image.Text(2, {6, 6, 0}, "a text of twenty chars", 2, 1.0);
  turned->drawInfo.font.escapement = 900;
  image.Text(3, {8, 8, 0}, "\\U+00B2 100%%%", 24, 1.0);
  // A length word shorter than the characters in the block: it bounds them.
  MetaBlock* cut = image.Text(4, {10, 2, 0}, "cut off here", 0, 1.0);
  const int32_t seven = 7;
  std::memcpy(cut->paraMem, &seven, sizeof seven);

  std::string svg = Render(&image);
  // Bottom left: the text is lifted by its descent.
  ExpectHas(svg,
            "<text x=\"20\" y=\"80\" dy=\"-2.2\" font-size=\"10\" fill=\"#00ff00\">"
            "\xE3\x81\x82 45\xC2\xB0 \xEF\xBF\xBD</text>");
  // Top left: lowered by its ascent.
  ExpectHas(svg, "dy=\"15.6\" font-size=\"20\" fill=\"#00ff00\">a&lt;b&amp;&quot;c&quot;</text>");
  ExpectHas(svg,
            "text-anchor=\"end\" fill=\"#00ff00\" transform=\"rotate(-90 60 40)\">"
            "a text of twenty chars</text>");
  ExpectHas(svg, ">\xC2\xB2 100%</text>");
  ExpectHas(svg, ">cut off</text>");
}

TEST(SvgRenderer, BackgroundKeepsEveryRecordVisible) {
  struct Case {
    uint32_t colours[2];
    const char* page;
  };
  const Case cases[] = {
      {{0x0000FF, 0x000000}, "#ffffff"},  // an ordinary drawing stays on white
      {{0xFFFFFF, 0x0000FF}, "#000000"},  // white pens need a dark page
      {{0xFFFFFF, 0x000000}, "#808080"},  // white and black: grey shows both
      {{0xCCCCCC, 0x000000}, "#ffffff"},  // pale grey still shows on white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    HandImage image(2);
    image.Record(0, kMetaLine, kEmrLineTo, c.colours[0], {{0, 0, 0}, {1, 1, 0}});
    image.Record(1, kMetaLine, kEmrLineTo, c.colours[1], {{0, 1, 0}, {1, 0, 0}});
    ExpectHas(Render(&image), std::string("fill=\"") + c.page + "\"/>");
  }
  // A chosen page wins; "none" leaves the page out.
  HandImage image(1);
  image.Record(0, kMetaLine, kEmrLineTo, 0xFFFFFF, {{0, 0, 0}, {1, 1, 0}});
  SvgOptions options;
  ASSERT_TRUE(ParseColour("#FFFFFF", &options.background, &options.transparent));
  options.hasBackground = true;
  ExpectHas(Render(&image, options), "<rect width=\"200\" height=\"100\" fill=\"#ffffff\"/>");
  ASSERT_TRUE(ParseColour("none", &options.background, &options.transparent));
  EXPECT_EQ(Render(&image, options).find("<rect"), std::string::npos);
}

TEST(SvgRenderer, AMaskIsFilledWithThePage) {
  // A WIPEOUT's polygon, white on the kit's page, takes the colour of the page drawn and
  // plays no part in choosing it.
  HandImage image(2);
  image.Record(0, kMetaLine, kEmrLineTo, 0x0000FF, {{0, 0, 0}, {4, 4, 0}});
  MetaBlock* mask =
      image.Record(1, kMetaPolyline, kEmrPolygon, kPageWhite, {{1, 1, 0}, {3, 1, 0}, {2, 3, 0}});
  mask->drawInfo.pen.style = kPenNull;
  mask->drawInfo.brush.style = kBrushSolid;
  mask->drawInfo.brush.colour = kPageWhite;
  SetParamWord(mask, kParamPageMask, kPageMask);
  ExpectHas(Render(&image), "<rect width=\"200\" height=\"100\" fill=\"#ffffff\"/>");
  SvgOptions grey;
  grey.hasBackground = true;
  grey.background = 0x808080;
  ExpectHas(Render(&image, grey),
            "<polygon points=\"10,90 30,90 20,70\" "
            "fill=\"#808080\" stroke=\"none\"/>");
}

TEST(SvgRenderer, ManyPointsComeFromParameterMemory) {
  HandImage image(1);
  std::vector<Pnt3d> points;
  for (int i = 0; i < 30; ++i) points.push_back(Pnt3d{static_cast<double>(i) / 2, 1, 0});
  image.Record(0, kMetaPolyline, kEmrPolygon, 0, points);
  std::string svg = Render(&image);
  ExpectHas(svg, "<polygon points=\"0,90 5,90 10,90");
  ExpectHas(svg, " 145,90\" fill=\"none\"");
}

TEST(SvgRenderer, WildRecordsGiveAValidPicture) {
  HandImage image(4);
  // More points than the record can hold and no parameter memory; NaN coordinates.
  MetaBlock* r = image.Record(0, kMetaPolyline, kEmrPolyline, 0, {{0, 0, 0}});
  r->pointCount = 1000;
  double nan = std::numeric_limits<double>::quiet_NaN();
  image.Record(1, kMetaLine, kEmrLineTo, 0, {{nan, 0, 0}, {1, 1, 0}});
  MetaBlock* text = image.Text(2, {1, 1, 0}, "abc", 0, 1.0);
  int32_t longer = 100000;  // a length past the inline block
  std::memcpy(text->params, &longer, sizeof longer);
  // The most negative escapement turns the other way, as every other negative one does.
  image.Text(3, {2, 2, 0}, "turned", 0, 1.0)->drawInfo.font.escapement = INT32_MIN;
  std::string svg = Render(&image);
  ExpectHas(svg, "transform=\"rotate(10000000 20 80)\">turned</text>");  // clamped, but positive
  EXPECT_EQ(svg.find("<polyline"), std::string::npos);
  EXPECT_EQ(svg.find("<line"), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  ExpectHas(svg, ">abc");
}

TEST(TextDecode, CodePagesToUtf8) {
  struct Case {
    const char* bytes;
    int codePage;
    const char* utf8;
  };
  const char* const kBad = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      // clang-format off
      {"\x82\xA0\x8A\xBF", 932, "\xE3\x81\x82\xE6\xBC\xA2"},   // Shift-JIS kana and kanji
      {"\xB1", 932, "\xEF\xBD\xB1"},                           // half-width katakana
      {"\x81", 932, kBad},                                      // lead byte at the end
      {"\x85" "A", 932, "\xEF\xBF\xBD" "A"},                   // bad pair keeps its ASCII
      // The edges of Shift-JIS's two lead-byte ranges: 0x81 to 0x9F and 0xE0 to 0xFC.
      {"\x9F\x40" "A", 932, "\xE6\xAA\x97" "A"},
      {"\xA0" "A\xDF" "A", 932, "\xEF\xA3\xB0" "A\xEF\xBE\x9F" "A"},
      {"\xE0\x40" "A", 932, "\xE6\xBC\xBE" "A"},
      {"\xFC\x4B" "A\xFD" "A", 932, "\xE9\xBB\x91" "A\xEF\xA3\xB1" "A"},
      {"\x87\x90", 932, "\xE2\x89\x92"},                      // read, though written as 81E0
      {"\x81\x7F", 936, "\xEF\xBF\xBD\x7F"},                   // the same in GBK
      {"\x80", 936, "\xE2\x82\xAC"},                           // GBK's euro sign
      {"\x88\x61", 1361, "\xEA\xB0\x80"},                       // Johab's first syllable
      {"caf\xE9 \x80", 1252, "caf\xC3\xA9 \xE2\x82\xAC"},      // e acute and the euro sign
      {"\x81", 1252, kBad},                                     // undefined in 1252
      {"\xD4\xDC", 1251, "\xD0\xA4\xD0\xAC"},                  // Cyrillic
      {"\xE0\xF9", 1255, "\xD7\x90\xD7\xA9"},                  // Hebrew
      // Broken UTF-8: every byte that is no part of a character is one U+FFFD.
      {"ok \xC3\xA9 \xC3", kDxfCodePageUtf8, "ok \xC3\xA9 \xEF\xBF\xBD"},
      {"\xE6\x97" "A", kDxfCodePageUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD" "A"},    // cut short
      {"\x80\xBF", kDxfCodePageUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},          // continuations alone
      {"\xC0\xAF\xE0\x9F\xBF", kDxfCodePageUtf8,                        // overlong forms
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", kDxfCodePageUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", kDxfCodePageUtf8,                          // past U+10FFFF
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", kDxfCodePageUtf8,  // the edges that are
       "\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},                 // characters
      // clang-format on
      {"\xE9", 0, "\xC3\xA9"},    // no code page: Western
      {"\xE9", 737, "\xC3\xA9"},  // a page known only as ASCII: the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(DecodeToUtf8(c.bytes, std::strlen(c.bytes), c.codePage), c.utf8);
    // Nothing is read beyond the text's bytes, though no terminating zero follows them.
    const std::vector<char> exact(c.bytes, c.bytes + std::strlen(c.bytes));
    EXPECT_EQ(DecodeToUtf8(exact.data(), exact.size(), c.codePage), c.utf8);
  }
}

TEST(TextDecode, SpecialCodes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"%%d%%D %%p %%c10 %%%",
       "\xC2\xB0\xC2\xB0 \xC2\xB1 \xE2\x8C\x80"
       "10 %"},
      {"%%uunder%%u and %%oover", "under and over"},
      {"\\U+0041\\u+00e9 \\U+4E2D", "A\xC3\xA9 \xE4\xB8\xAD"},
      {"\\U+D800 \\U+0000", "\xEF\xBF\xBD \xEF\xBF\xBD"},  // not characters
      {"\\U+12 %% %%x 50%", "\\U+12 %% %%x 50%"},          // incomplete codes stay
      {"\\U+D83D\\U+DE00 \\U+0001f600", "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},  // above U+FFFF
      {"\\U+DE00\\U+D83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // halves out of order
      {"\\U+00E9CAFE",
       "\xC3\xA9"
       "CAFE"},  // four digits, then hexadecimal letters of the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExpandSpecialCodes(c.in), c.out);
  }
}

// The code page a drawing's texts are in, read from its header as the plug-in reads it.
TEST(TextDecode, DrawingCodePageFromVersionAndName) {
  struct Case {
    const char* name;
    std::vector<std::string> header;  // the groups' lines
    const char* lineEnd;
    bool headerLast;  // the HEADER section after the ENTITIES section
    int codePage;
  };
  const Case cases[] = {
      // From AC1021 on a drawing is UTF-8, whatever $DWGCODEPAGE says and in either order.
      {"R2010",
       {"9", "$ACADVER", "1", "AC1024", "9", "$DWGCODEPAGE", "3", "ANSI_1252"},
       "\n",
       false,
       kDxfCodePageUtf8},
      {"R2007 after the page",
       {"9", "$DWGCODEPAGE", "3", "ANSI_1252", "9", "$ACADVER", "1", "AC1021"},
       "\n",
       false,
       kDxfCodePageUtf8},
      {"R2004",
       {"9", "$ACADVER", "1", "AC1018", "9", "$DWGCODEPAGE", "3", "ANSI_1251"},
       "\n",
       false,
       1251},
      {"R12 Japanese",
       {"  9", "$ACADVER", "  1", "AC1009", "  9", "$DWGCODEPAGE", "  3", "ANSI_932"},
       "\r\n",
       false,
       932},
      // Every line end the kit knows, and the sections in any order.
      {"lone CR", {"9", "$DWGCODEPAGE", "3", "ANSI_1251"}, "\r", false, 1251},
      {"header last", {"9", "$DWGCODEPAGE", "3", "ANSI_1253"}, "\n", true, 1253},
      // The group after $CECOLOR is its value, whatever it is.
      {"behind $CECOLOR",
       {"9", "$CECOLOR", "9", "$DWGCODEPAGE", "3", "ANSI_1251"},
       "\n",
       false,
       kDxfCodePageShiftJis},
      // Without either, the texts are in the font's character set, Shift-JIS.
      {"R12 without a page", {"9", "$ACADVER", "1", "AC1009"}, "\n", false, kDxfCodePageShiftJis},
      {"no header", {}, "\n", false, kDxfCodePageShiftJis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> header = {"0", "SECTION", "2", "HEADER"};
    header.insert(header.end(), c.header.begin(), c.header.end());
    header.insert(header.end(), {"0", "ENDSEC"});
    std::vector<std::string> lines = {"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC"};
    lines.insert(c.headerLast ? lines.end() : lines.begin(), header.begin(), header.end());
    lines.insert(lines.end(), {"0", "EOF"});
    std::string text;
    for (const std::string& line : lines) text += line + c.lineEnd;
    TempFile file(text);
    EXPECT_EQ(ReadDrawingCodePage(file.path()), c.codePage);
  }
}

}  // namespace
