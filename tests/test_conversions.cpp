// The eight conversions: each record's bytes, the inline limits, the attributes carried
// from record to record, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "builder/DxfBuilder.h"
#include "kit/KitInternal.h"
#include "platform/PortableMaths.h"
#include "tests/support/BuilderFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fixtures::P;
using fixtures::ParamWord;
using fixtures::TestImage;

// The line-type number and the pen style are separate values: the number goes unchanged into
// params word 2 of an ARC, CIRCLE, LINE or 3DFACE, while the pen gets the style it maps to, so 10
// is kept as 10 but draws with style 1.
constexpr int32_t kDashed = 10;    // line type DASHED: pen style 1
constexpr int32_t kCenter2 = 5;    // pen style 3
constexpr int32_t kPhantom2 = 23;  // pen style 4

// EXPECT_DOUBLE_EQ lets the last few bits differ. Where a coordinate must be exact, the tests
// compare it again with EXPECT_EQ.
void ExpectPoint(const Pnt3d& got, const Pnt3d& want) {
  EXPECT_DOUBLE_EQ(got.x, want.x);
  EXPECT_DOUBLE_EQ(got.y, want.y);
  EXPECT_DOUBLE_EQ(got.z, want.z);
}

// The points wanted must fit the inline slots, because the loop indexes r->points directly. A
// record that keeps its points in parameter memory needs its own check, as in the test of 25
// points.
void ExpectPoints(const MetaBlock* r, std::initializer_list<Pnt3d> want) {
  // An ASSERT leaves only this helper, not the test that called it; here it keeps points from
  // being compared against a record of another length.
  ASSERT_EQ(r->pointCount, static_cast<int32_t>(want.size()));
  EXPECT_EQ(r->drawCount, r->pointCount);
  // k runs on from the first loop into the second, so the zero check starts at the first slot that
  // no point fills.
  int k = 0;
  for (const Pnt3d& p : want) {
    SCOPED_TRACE(k);
    ExpectPoint(r->points[k++], p);
  }
  // The slots after the points stay zero.
  for (; k < kMetaInlinePoints; ++k) {
    EXPECT_EQ(r->points[k].x, 0.0);
    EXPECT_EQ(r->points[k].y, 0.0);
    EXPECT_EQ(r->points[k].z, 0.0);
  }
}

// The params words other than `used` are zero.
void ExpectOtherWordsZero(const MetaBlock* r, std::initializer_list<int> used) {
  // Params are looked at as 12 words of 32 bits, so a value written to a word that the caller did
  // not list shows up here, with its index.
  for (int w = 0; w < 12; ++w) {
    bool listed = false;
    for (int u : used) listed = listed || u == w;
    if (!listed) {
      EXPECT_EQ(ParamWord(r, w), 0) << "word " << w;
    }
  }
}

// What no conversion of a record without attached data writes.
void ExpectNoMemory(const MetaBlock* r) {
  // The record must own nothing of its own: no parameter memory, no attached block and no point
  // array made by the kit.
  EXPECT_EQ(r->paraMem, nullptr);
  EXPECT_EQ(r->attachSize, 0);
  EXPECT_EQ(r->attachData, nullptr);
  EXPECT_EQ(KitDrawPointsOf(r), nullptr);
}

// With centre (10, 20, 5) and radius 2 the box runs from 10 - 2 = 8 and 20 - 2 = 18 to 12 and 22.
// Angle 0 gives the start point (12, 20) and angle 90 the end point (10, 22). Only the first point
// carries the centre's z; the other three have z 0.
TEST(Conversion, Arc) {
  TestImage image(1);
  DxfEntity e = fixtures::Arc(P(10, 20, 5), 2, 0, 90, 0x00FF00, kCenter2, 1.5);
  ASSERT_EQ(CnvDxfArc(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->blockType, 1002);
  EXPECT_EQ(r->drawKind, 45);
  // Box lower left (with the centre's z), upper right, start point, end point.
  ExpectPoints(r, {P(8, 18, 5), P(12, 22, 0), P(12, 20, 0), P(10, 22, 0)});
  EXPECT_EQ(r->points[3].x, 10.0) << "cos 90 is exactly 0";
  EXPECT_EQ(ParamWord(r, 2), kCenter2);
  ExpectOtherWordsZero(r, {2});
  EXPECT_EQ(r->thickness, 1.5);
  EXPECT_EQ(r->angle, 0.0);
  EXPECT_EQ(r->drawInfo.pen.style, 3);
  EXPECT_EQ(r->drawInfo.pen.colour, 0x00FF00u);
  EXPECT_EQ(r->drawInfo.brush.style, 1);
  ExpectNoMemory(r);
  EXPECT_EQ(KitDrawDataOf(r).hasPoints, 1);  // the kit finished the record
}

// Angles are neither brought into 0 to 360 nor put in order: 450 stays the start and -90 the end,
// though as directions they equal 90 and 270.
TEST(Conversion, ArcAnglesAreUsedUnchanged) {
  TestImage image(1);
  // The centre is the origin so that nothing hides a rounding error: a cosine of about 6e-17
  // instead of 0 would vanish when added to a centre at 10, but shows here.
  DxfEntity e = fixtures::Arc(P(0, 0, 0), 1, 450, -90);
  ASSERT_EQ(CnvDxfArc(&e, image.header(), 0, &image.drawInfo), 1);
  // 450 and -90 degrees are whole quarter turns: their points are exact.
  EXPECT_EQ(image.record(0)->points[2].x, 0.0);
  EXPECT_EQ(image.record(0)->points[2].y, 1.0);
  EXPECT_EQ(image.record(0)->points[3].x, 0.0);
  EXPECT_EQ(image.record(0)->points[3].y, -1.0);
  // Other angles: the sine and cosine of the angle in degrees as it is.
  e = fixtures::Arc(P(0, 0, 0), 2, 390.5, -33.25);
  // The same record is converted a second time, and its points are then those of the new angles.
  ASSERT_EQ(CnvDxfArc(&e, image.header(), 0, &image.drawInfo), 1);
  double s;
  double c;
  // The expected values come from the same routine in degrees, so the comparison can be exact. A
  // conversion that first reduced the angle or went through radians could differ in the last bits.
  GvzSinCosDegrees(390.5, &s, &c);
  EXPECT_EQ(image.record(0)->points[2].x, c * 2);
  EXPECT_EQ(image.record(0)->points[2].y, s * 2);
  // An independent check against the standard library: 390.5 - 360 = 30.5 degrees. It needs a
  // tolerance because the radians are rounded.
  EXPECT_NEAR(image.record(0)->points[2].x, 2 * std::cos(30.5 * M_PI / 180), 1e-15);
}

// The two points are the upper left (10 - 2, 20 + 2) and the lower right (10 + 2, 20 - 2) of the
// box, not the lower left and upper right that an ARC stores. Again only the first has the
// centre's z.
TEST(Conversion, Circle) {
  TestImage image(1);
  DxfEntity e = fixtures::Circle(P(10, 20, 5), 2, 0x0000FF, kPhantom2, 0.25);
  ASSERT_EQ(CnvDxfCircle(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->blockType, 1003);
  EXPECT_EQ(r->drawKind, 42);
  ExpectPoints(r, {P(8, 22, 5), P(12, 18, 0)});
  EXPECT_EQ(ParamWord(r, 2), kPhantom2);
  ExpectOtherWordsZero(r, {2});
  EXPECT_EQ(r->thickness, 0.25);
  EXPECT_EQ(r->drawInfo.pen.style, 4);
  EXPECT_EQ(r->drawInfo.pen.colour, 0x0000FFu);
  EXPECT_EQ(r->drawInfo.brush.style, 1);
  ExpectNoMemory(r);
}

TEST(Conversion, Line) {
  TestImage image(1);
  DxfEntity e = fixtures::Line(P(1, 2, 3), P(4, 5, 6), 0xABCDEF, kDashed, 2.0);
  ASSERT_EQ(CnvDxfLine(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->blockType, 1004);
  EXPECT_EQ(r->drawKind, 54);
  ExpectPoints(r, {P(1, 2, 3), P(4, 5, 6)});
  EXPECT_EQ(ParamWord(r, 0), 1);
  EXPECT_EQ(ParamWord(r, 2), kDashed);  // the line-type number, not the pen style
  ExpectOtherWordsZero(r, {0, 2});
  EXPECT_EQ(r->thickness, 2.0);
  EXPECT_EQ(r->drawInfo.pen.style, 1);
  EXPECT_EQ(r->drawInfo.pen.colour, 0xABCDEFu);
  EXPECT_EQ(r->drawInfo.brush.style, 0);  // first record: the starting brush
  ExpectNoMemory(r);
}

// The colour is stored twice, in params word 0 and in the pen. The entity's angle reaches the
// record's angle field, which for an ARC stays 0.
TEST(Conversion, Point) {
  TestImage image(1);
  DxfEntity e = fixtures::Point(P(7, 8, 9), 0x112233, 0.5, 30.0);
  ASSERT_EQ(CnvDxfPoint(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->blockType, 1005);
  EXPECT_EQ(r->drawKind, 15);
  ExpectPoints(r, {P(7, 8, 9)});
  EXPECT_EQ(ParamWord(r, 0), 0x112233);
  ExpectOtherWordsZero(r, {0});
  EXPECT_EQ(r->thickness, 0.5);
  EXPECT_EQ(r->angle, 30.0);
  EXPECT_EQ(r->drawInfo.pen.colour, 0x112233u);
  ExpectNoMemory(r);
}

// Each corner has its own z, so the test sees that all four are kept, unlike the box points of an
// ARC or CIRCLE. The second face has three corners: its count is 3 and the fourth slot must stay
// zero.
TEST(Conversion, Face) {
  TestImage image(2);
  DxfEntity four =
      fixtures::Face({P(0, 0, 1), P(1, 0, 2), P(1, 1, 3), P(0, 1, 4)}, 5, 0x10, kDashed);
  DxfEntity three = fixtures::Face({P(0, 0), P(2, 0), P(2, 2)}, 15);
  ASSERT_EQ(CnvDxf3dFace(&four, image.header(), 0, &image.drawInfo), 1);
  ASSERT_EQ(CnvDxf3dFace(&three, image.header(), 1, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->blockType, 1001);
  EXPECT_EQ(r->drawKind, 4);
  ExpectPoints(r, {P(0, 0, 1), P(1, 0, 2), P(1, 1, 3), P(0, 1, 4)});
  EXPECT_EQ(ParamWord(r, 2), kDashed);
  // The face's flags go unchanged into word 3: 5 here and 15 for the second face.
  EXPECT_EQ(ParamWord(r, 3), 5);
  ExpectOtherWordsZero(r, {2, 3});
  EXPECT_EQ(r->thickness, 0.0);
  EXPECT_EQ(r->drawInfo.pen.style, 1);
  EXPECT_EQ(r->drawInfo.brush.style, 1);
  ExpectNoMemory(r);
  ExpectPoints(image.record(1), {P(0, 0), P(2, 0), P(2, 2)});
  EXPECT_EQ(ParamWord(image.record(1), 3), 15);
}

// The corners of a SOLID arrive in a zigzag: (0,0), (1,0), (0,1), (1,1). Joined in that order the
// outline would cross itself, so the record has the last two exchanged. With three corners there
// is nothing to exchange and the order stays.
TEST(Conversion, SolidFollowsItsOutlineAndIsFilled) {
  TestImage image(2);
  DxfEntity four = fixtures::Solid({P(0, 0), P(1, 0), P(0, 1), P(1, 1)}, 0x00AA00, 3.0);
  DxfEntity three = fixtures::Solid({P(0, 0), P(1, 0), P(0, 1)});
  ASSERT_EQ(CnvDxfSolid(&four, image.header(), 0, &image.drawInfo), 1);
  ASSERT_EQ(CnvDxfSolid(&three, image.header(), 1, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->blockType, 1007);
  EXPECT_EQ(r->drawKind, 3);
  ExpectPoints(r, {P(0, 0), P(1, 0), P(1, 1), P(0, 1)});
  ExpectOtherWordsZero(r, {});
  EXPECT_EQ(r->thickness, 3.0);
  EXPECT_EQ(r->drawInfo.pen.style, 0);
  EXPECT_EQ(r->drawInfo.pen.colour, 0x00AA00u);
  // Brush style 0 in the SOLID's own colour fills it; the outlined kinds, such as CIRCLE and
  // 3DFACE, set style 1 instead.
  EXPECT_EQ(r->drawInfo.brush.style, 0);
  EXPECT_EQ(r->drawInfo.brush.colour, 0x00AA00u);
  ExpectNoMemory(r);
  ExpectPoints(image.record(1), {P(0, 0), P(1, 0), P(0, 1)});
}

// What a record takes from the running attributes and what it leaves for the next.
TEST(Conversion, AttributesCarryFromRecordToRecord) {
  // One DrawInfo goes through all five conversions, and each record keeps the attributes as they
  // stood at its turn. The order of the calls is therefore what is tested: LINE, POINT, TEXT,
  // CIRCLE, LINE.
  TestImage image(5);
  DxfEntity line = fixtures::Line(P(0, 0), P(1, 1), 0x0000FF, kDashed);
  DxfEntity circle = fixtures::Circle(P(0, 0), 1, 0x00FF00);
  DxfEntity point = fixtures::Point(P(0, 0), 0x777777);
  DxfEntity text = fixtures::Text("T");
  DrawInfo* d = &image.drawInfo;
  ASSERT_EQ(CnvDxfLine(&line, image.header(), 0, d), 1);
  ASSERT_EQ(CnvDxfPoint(&point, image.header(), 1, d), 1);
  ASSERT_EQ(CnvDxfText(&text, image.header(), 2, d), 1);
  ASSERT_EQ(CnvDxfCircle(&circle, image.header(), 3, d), 1);
  // Line type 0 is given so that this LINE sets pen style 0 and ends the dashes that the first one
  // left in the running attributes.
  DxfEntity line2 = fixtures::Line(P(0, 0), P(1, 1), 0x0000FF, 0);
  ASSERT_EQ(CnvDxfLine(&line2, image.header(), 4, d), 1);

  // A POINT after a dashed LINE: the dashed pen in the POINT's colour.
  EXPECT_EQ(image.record(1)->drawInfo.pen.style, 1);
  EXPECT_EQ(image.record(1)->drawInfo.pen.colour, 0x777777u);
  // A TEXT after them: the same pen; its own text colour.
  EXPECT_EQ(image.record(2)->drawInfo.pen.style, 1);
  EXPECT_EQ(image.record(2)->drawInfo.pen.colour, 0x777777u);
  EXPECT_EQ(image.record(2)->drawInfo.textColor, 0x123456u);
  // A LINE after a CIRCLE keeps the CIRCLE's hollow brush, and the TEXT's font.
  EXPECT_EQ(image.record(0)->drawInfo.brush.style, 0);
  // The CIRCLE changed the running brush to 1 after record 0 was made, so record 0 still has 0
  // while this later record has 1.
  EXPECT_EQ(image.record(4)->drawInfo.brush.style, 1);
  EXPECT_EQ(image.record(4)->drawInfo.pen.style, 0);
  EXPECT_EQ(image.record(4)->drawInfo.textColor, 0x123456u);
  EXPECT_EQ(image.record(4)->drawInfo.bkMode, 1);
}

// 24 is the last count that fits the record's own slots, and a POLYLINE with no vertices is still
// converted. The attached block is taken whatever the count, even when no parameter memory is
// needed.
TEST(Conversion, PolylineInlineUpTo24Points) {
  for (int32_t n : {0, 1, 24}) {
    SCOPED_TRACE(n);
    TestImage image(1);
    DxfEntity e = fixtures::Polyline(n, 0, 0x0A0B0C, kCenter2);
    ASSERT_EQ(CnvDxfPolyline(&e, image.header(), 0, &image.drawInfo), 1);
    const MetaBlock* r = image.record(0);
    EXPECT_EQ(r->blockType, 1006);
    EXPECT_EQ(r->pointCount, n);
    EXPECT_EQ(r->drawCount, n);
    for (int32_t k = 0; k < n; ++k) ExpectPoint(r->points[k], P(k, 2.0 * k, 3.0 * k));
    EXPECT_EQ(r->paraMem, nullptr);
    EXPECT_EQ(KitDrawPointsOf(r), nullptr);
    EXPECT_EQ(r->attachSize, fixtures::AttachSizeOf(e));
    EXPECT_EQ(r->attachData, fixtures::AttachOf(e));
    // Unlike a LINE, a POLYLINE does not put its line type in word 2; it shows only in the pen
    // style.
    ExpectOtherWordsZero(r, {});
    EXPECT_EQ(r->thickness, 0.0);
    EXPECT_EQ(r->drawInfo.pen.style, 3);
    EXPECT_EQ(r->drawInfo.pen.colour, 0x0A0B0Cu);
    EXPECT_EQ(r->drawInfo.brush.style, 1);
  }
}

// One vertex more than the inline slots hold moves all 25 points, not just the last, to parameter
// memory.
TEST(Conversion, PolylineOf25PointsUsesParameterMemory) {
  TestImage image(1);
  DxfEntity e = fixtures::Polyline(25, 1);
  ASSERT_EQ(CnvDxfPolyline(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  EXPECT_EQ(r->pointCount, 25);
  EXPECT_EQ(r->drawCount, 25);
  EXPECT_EQ(r->drawKind, 3);
  ASSERT_NE(r->paraMem, nullptr);
  // The record holds the pointer of a locked block, so GlobalHandle must find the handle again
  // before the size can be asked.
  EXPECT_EQ(GlobalSize(GlobalHandle(r->paraMem)), 25 * sizeof(Pnt3d));
  const auto* points = static_cast<const Pnt3d*>(r->paraMem);
  for (int32_t k = 0; k < 25; ++k) ExpectPoint(points[k], P(k, 2.0 * k, 3.0 * k));
  // The inline slots must stay empty. The fixture's coordinates k, 2k and 3k are never negative,
  // so a point copied here by mistake could not add up to 0, except the first, which is all zeros.
  for (const Pnt3d& p : r->points) EXPECT_EQ(p.x + p.y + p.z, 0.0);
  ASSERT_NE(KitDrawPointsOf(r), nullptr);
  // The kit makes its own array for drawing, of 8 bytes a point: 25 x 8 = 200 bytes.
  EXPECT_EQ(GlobalSize(GlobalHandle(KitDrawPointsOf(r))), 25u * 8u);
  EXPECT_EQ(r->attachData, fixtures::AttachOf(e));
}

// The flags are compared as a whole and not by their lowest bit: 9 = 8 + 1 and 129 = 128 + 1 both
// have that bit set, yet give draw kind 4 as 0 does.
TEST(Conversion, PolylineDrawKindOnlyForFlagsExactly1) {
  const struct { int32_t flags, drawKind; } cases[] = {{1, 3}, {0, 4}, {9, 4}, {129, 4}, {8, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TestImage image(1);
    DxfEntity e = fixtures::Polyline(3, c.flags);
    ASSERT_EQ(CnvDxfPolyline(&e, image.header(), 0, &image.drawInfo), 1);
    EXPECT_EQ(image.record(0)->drawKind, c.drawKind);
  }
}

// Parameter memory for the points is asked for before the record takes the attached
// block, the kit's own after it; a failure of either leaves the record's ownership clear.
TEST(Conversion, PolylineAllocationFailures) {
  // A failed call can leave a record half made. In rounds 3 and 4 it already holds the points'
  // memory and the attached block, although the conversion returns 0.
  for (int32_t nth : {1, 2, 3, 4}) {
    SCOPED_TRACE(nth);
    TestImage image(1);
    DxfEntity e = fixtures::Polyline(25);
    SetErrorStatus(0);
    // The fault is set only after the image and the entity exist, so that their own allocations
    // are not counted, and is cleared before anything else runs.
    GvzMemFailNth(kGvzMemAll, nth);
    int ok = CnvDxfPolyline(&e, image.header(), 0, &image.drawInfo);
    GvzMemFailNth(0, 0);
    const MetaBlock* r = image.record(0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    // Failures 1 and 2 are the points' allocation and lock, 3 and 4 the kit's.
    EXPECT_EQ(r->attachData, nth <= 2 ? nullptr : fixtures::AttachOf(e));
    EXPECT_EQ(r->paraMem == nullptr, nth <= 2);
    EXPECT_EQ(KitDrawPointsOf(r), nullptr);
    // Whoever holds the block frees it. Once r->attachData is set it belongs to the record, and
    // freeing it here too would free it twice.
    if (r->attachData == nullptr) DxfFreeLocked(e.attachData);
  }
}

// A text block takes 12 + 5n bytes for n characters: three words, then the characters and further
// room. Seven characters need 12 + 35 = 47 bytes, which fit the 48 bytes of the 12 params words;
// eight need 52.
TEST(Conversion, TextInlineUpTo7Characters) {
  const std::string texts[] = {"ABC", "1234567"};
  for (const std::string& s : texts) {
    SCOPED_TRACE(s);
    TestImage image(1);
    DxfEntity e = fixtures::Text(s);
    ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
    const MetaBlock* r = image.record(0);
    EXPECT_EQ(r->blockType, 1008);
    EXPECT_EQ(r->drawKind, 83);
    EXPECT_EQ(r->paraMem, nullptr);
    // The length is stored without a terminating NUL, and the characters start at byte 12, right
    // after the three head words.
    EXPECT_EQ(ParamWord(r, 0), static_cast<int32_t>(s.size()));
    EXPECT_EQ(ParamWord(r, 1), 0);
    EXPECT_EQ(ParamWord(r, 2), 0);
    EXPECT_EQ(std::memcmp(r->params + 12, s.data(), s.size()), 0);
    // The room after the characters is not written.
    for (size_t b = 12 + s.size(); b < sizeof r->params; ++b) {
      EXPECT_EQ(r->params[b], 0) << b;
    }
    EXPECT_EQ(r->attachSize, static_cast<int32_t>(kDxfTextDataSize));
    EXPECT_EQ(r->attachData, fixtures::AttachOf(e));
    ExpectPoints(r, {P(1, 2, 3), P(4, 5, 6)});
  }
}

// The block in parameter memory has the layout of the inline one, only with its exact size: 12 + 5
// x 8 = 52 bytes at the first length that does not fit, and 12 + 5 x 1023 = 5127 for a long text.
TEST(Conversion, TextBeyond7CharactersUsesParameterMemory) {
  const struct {
    std::string text;
    uint32_t size;
  } cases[] = {{"12345678", 52}, {std::string(1023, 'x'), 12 + 5 * 1023}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TestImage image(1);
    DxfEntity e = fixtures::Text(c.text);
    ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
    const MetaBlock* r = image.record(0);
    ASSERT_NE(r->paraMem, nullptr);
    EXPECT_EQ(GlobalSize(GlobalHandle(r->paraMem)), c.size);
    const auto* block = static_cast<const unsigned char*>(r->paraMem);
    int32_t head[3];
    std::memcpy(head, block, sizeof head);
    EXPECT_EQ(head[0], static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(head[2], 0);
    EXPECT_EQ(std::memcmp(block + 12, c.text.data(), c.text.size()), 0);
    // The text is in one place only: with parameter memory in use, even word 0, the inline length,
    // stays zero.
    ExpectOtherWordsZero(r, {});
    EXPECT_EQ(KitDrawPointsOf(r), nullptr);
  }
}

// With no NUL in the field, the search for the end must stop at kDxfTextSize. A plain strlen would
// run on into whatever follows the field.
TEST(Conversion, TextThatFillsItsFieldIsNotReadBeyond) {
  TestImage image(1);
  DxfEntity e = fixtures::Text("");
  std::memset(static_cast<DxfTextData*>(e.attachData)->text, 'z', kDxfTextSize);  // no NUL
  ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  ASSERT_NE(r->paraMem, nullptr);
  EXPECT_EQ(GlobalSize(GlobalHandle(r->paraMem)), 12u + 5u * kDxfTextSize);
  int32_t length;
  std::memcpy(&length, r->paraMem, sizeof length);
  EXPECT_EQ(length, kDxfTextSize);
}

// Only the text itself is left out. The record still gets its two points and takes the attached
// block, so that block has an owner here as well.
TEST(Conversion, EmptyTextHasNoTextBlock) {
  TestImage image(1);
  DxfEntity e = fixtures::Text("");
  ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
  const MetaBlock* r = image.record(0);
  ExpectOtherWordsZero(r, {});
  EXPECT_EQ(r->paraMem, nullptr);
  EXPECT_EQ(r->attachData, fixtures::AttachOf(e));
  EXPECT_EQ(r->pointCount, 2);
}

// Height always ends up as minus its absolute value, so 2.5 and -2.5 both give -2.5. Angles become
// tenths of a degree cut toward zero: 45.55 gives 455 and -45.55 gives -455, where rounding would
// give 456.
TEST(Conversion, TextAttributes) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double height, rotation, oblique;
    double textHeight;
    int32_t escapement, orientation;
  } cases[] = {
      {2.5, 45.55, 15.0, -2.5, 455, 150},
      {-2.5, -45.55, -15.04, -2.5, -455, -150},
      {0.0, 0.0, 0.0, 0.0, 0, 0},
      // Angles whose tenths no int32 holds saturate; NaN gives 0.
      {1.0, 1e300, -1e300, -1.0, INT32_MAX, INT32_MIN},
      {1.0, kNaN, std::numeric_limits<double>::infinity(), -1.0, 0, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    TestImage image(1);
    // Values that a TEXT must treat differently: the font height left by an earlier record has to
    // be reset to 0, while pen and brush have to pass through unchanged.
    image.drawInfo.font.height = 99;
    image.drawInfo.pen.style = 2;
    image.drawInfo.brush.style = 1;
    fixtures::TextSpec spec;
    spec.height = c.height;
    spec.rotation = c.rotation;
    spec.oblique = c.oblique;
    spec.colour = 0x445566;
    DxfEntity e = fixtures::Text(spec);
    ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
    const DrawInfo& d = image.record(0)->drawInfo;
    EXPECT_EQ(d.textHeight, c.textHeight);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so only the sign bit shows whether a height of 0 was
    // simply negated.
    EXPECT_FALSE(std::signbit(d.textHeight) && c.textHeight == 0.0) << "height 0 gives +0.0";
    EXPECT_EQ(d.font.escapement, c.escapement);
    EXPECT_EQ(d.font.orientation, c.orientation);
    EXPECT_EQ(d.font.height, 0);
    EXPECT_EQ(d.textColor, 0x445566u);
    EXPECT_EQ(d.bkMode, 1);
    EXPECT_EQ(d.pen.style, 2);  // pen and brush as the record before left them
    EXPECT_EQ(d.brush.style, 1);
  }
}

TEST(Conversion, TextAlignmentAndPoints) {
  // Rows h = 0..5, columns v = 0..3.
  const int32_t align[6][4] = {{8, 8, 24, 0},  {30, 14, 30, 6}, {26, 10, 26, 2},
                               {24, 8, 24, 0}, {30, 14, 30, 6}, {24, 8, 24, 0}};
  // Each value is a sum of two parts. The column adds 24, 8, 24 or 0 and the row adds 6 for h 1
  // and 4, 2 for h 2 and 0 otherwise, so h 1 with v 1 is 8 + 6 = 14. The exception is h 0 with v
  // 0, which has 8 instead of 24.
  for (int32_t h = 0; h < 6; ++h) {
    for (int32_t v = 0; v < 4; ++v) {
      SCOPED_TRACE(testing::Message() << "h " << h << " v " << v);
      TestImage image(1);
      fixtures::TextSpec spec;
      spec.hJustify = h;
      spec.vJustify = v;
      DxfEntity e = fixtures::Text(spec);
      ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
      const MetaBlock* r = image.record(0);
      EXPECT_EQ(r->drawInfo.textAlign, align[h][v]);
      // Only the default justification uses the entity's first point. Any other pair places the
      // text by the second point, which then fills both slots.
      if (h == 0 && v == 0) {
        ExpectPoints(r, {spec.first, spec.second});
      } else {
        ExpectPoints(r, {spec.second, spec.second});
      }
    }
  }
  // Values outside the table add nothing.
  TestImage image(1);
  fixtures::TextSpec spec;
  // One value lies above its range of 0 to 5 and the other below 0 to 3, so neither may be used as
  // an index without a check.
  spec.hJustify = 7;
  spec.vJustify = -1;
  DxfEntity e = fixtures::Text(spec);
  ASSERT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 1);
  EXPECT_EQ(image.record(0)->drawInfo.textAlign, 0);
}

// Eight characters is the shortest text that asks for parameter memory. That memory is asked for
// before the record takes the attached block, so after the failure the block is still the entity's
// and the test frees it.
TEST(Conversion, TextBlockAllocationFailureLeavesTheAttachedBlock) {
  TestImage image(1);
  DxfEntity e = fixtures::Text("12345678");
  SetErrorStatus(0);
  GvzMemFailNth(kGvzMemAlloc, 1);
  EXPECT_EQ(CnvDxfText(&e, image.header(), 0, &image.drawInfo), 0);
  GvzMemFailNth(0, 0);
  EXPECT_EQ(GetErrorStatus(), 3);
  EXPECT_EQ(image.record(0)->attachData, nullptr);
  DxfFreeLocked(e.attachData);
}

using ConversionFn = int (*)(const DxfEntity*, VectImageHeader*, int32_t, DrawInfo*);

// Refusals change neither the running attributes nor the image.
TEST(Conversion, RefusalsChangeNothing) {
  DxfEntity noBlock = fixtures::Blank(kDxfPolyline);
  DxfEntity noText = fixtures::Blank(kDxfText);
  DxfEntity line = fixtures::Line(P(0, 0), P(1, 1), 0xFF, kDashed);
  DxfEntity face5 = fixtures::Face({P(0, 0), P(1, 0), P(1, 1), P(0, 1)});
  // The entity is built with four corners and only its count is raised, which is enough: the count
  // must be refused before any corner is copied.
  face5.payload.face.pointCount = 5;
  DxfEntity solid5 = fixtures::Solid({P(0, 0), P(1, 0), P(1, 1), P(0, 1)});
  solid5.payload.solid.pointCount = 5;
  DxfEntity solidNegative = solid5;
  solidNegative.payload.solid.pointCount = -1;
  DxfEntity shortPolyline = fixtures::Polyline(3);
  // Head and vertices take 92 bytes each, so three vertices need 4 x 92 = 368 bytes and 276 are
  // announced. Only the recorded size is lowered; the block itself stays whole and can be freed at
  // the end.
  shortPolyline.attachSize = 3 * 92;  // head and two vertices, but three announced
  DxfEntity shortText = fixtures::Text("abc");
  shortText.attachSize = 100;
  const struct {
    const char* name;
    ConversionFn fn;
    const DxfEntity* entity;
    int32_t index;
    int32_t code;
  } cases[] = {
      {"index -1", CnvDxfLine, &line, -1, 2},
      {"index = blockCount", CnvDxfLine, &line, 2, 2},
      {"arc index past", CnvDxfArc, &line, 7, 2},
      {"circle index past", CnvDxfCircle, &line, 2, 2},
      {"point index past", CnvDxfPoint, &line, 2, 2},
      {"face index past", CnvDxf3dFace, &face5, 2, 2},
      {"face of 5 corners", CnvDxf3dFace, &face5, 0, 6},
      {"solid of 5 corners", CnvDxfSolid, &solid5, 0, 6},
      {"solid of -1 corners", CnvDxfSolid, &solidNegative, 0, 6},
      {"polyline without block", CnvDxfPolyline, &noBlock, 0, 2},
      {"polyline index past", CnvDxfPolyline, &shortPolyline, 2, 2},
      {"vertices beyond the block", CnvDxfPolyline, &shortPolyline, 0, 2},
      {"text without block", CnvDxfText, &noText, 0, 2},
      {"text index past", CnvDxfText, &shortText, 2, 2},
      {"text block too small", CnvDxfText, &shortText, 0, 2},
      {"no entity", CnvDxfSolid, nullptr, 0, 2},
  };
  // Code 6 is for a corner count out of range and 2 for the other refusals. The face of 5 corners
  // with index 2 gives 2, so the index is checked before the count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The image has two records, which makes index 2 the first one outside it.
    TestImage image(2);
    DrawInfo before = image.drawInfo;
    MetaBlock recordBefore = *image.record(0);
    // The status is cleared for each case, so a code left by the case before cannot pass for this
    // one's.
    SetErrorStatus(0);
    EXPECT_EQ(c.fn(c.entity, image.header(), c.index, &image.drawInfo), 0);
    EXPECT_EQ(GetErrorStatus(), c.code);
    EXPECT_EQ(std::memcmp(&before, &image.drawInfo, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&recordBefore, image.record(0), sizeof recordBefore), 0);
  }
  // A missing header and missing attributes are tried apart from the table, whose loop passes both
  // to every case.
  TestImage image(1);
  SetErrorStatus(0);
  EXPECT_EQ(CnvDxfLine(&line, nullptr, 0, &image.drawInfo), 0);
  EXPECT_EQ(GetErrorStatus(), 2);
  SetErrorStatus(0);
  EXPECT_EQ(CnvDxfLine(&line, image.header(), 0, nullptr), 0);
  EXPECT_EQ(GetErrorStatus(), 2);
  // A refused conversion does not take the attached block, so after all the cases both blocks
  // still belong to their entities and are freed once, here.
  DxfFreeLocked(shortPolyline.attachData);
  DxfFreeLocked(shortText.attachData);
}

}  // namespace
