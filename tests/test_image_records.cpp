// The kit's record operations: default attributes, the start of a record, parameter
// memory, the drawing data derived from a finished record, and freeing an image.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "kit/KitInternal.h"
#include "tests/support/BuilderFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fixtures::P;

// A zero-filled, locked image of n records with blockCount `count`, freed at the end.
class RawImage {
 public:
  // n sets how much is allocated and count is what the header claims. The two are separate so that
  // a test can build an image whose count does not fit its block. The block stays locked until the
  // destructor, so pointers from header() and record() hold for the object's life.
  RawImage(int32_t n, int32_t count) {
    uint32_t size = kVectHeaderSize + kMetaBlockSize * static_cast<uint32_t>(n);
    handle_ = GlobalAlloc(kDxfMemFlags, size);
    header_ = static_cast<VectImageHeader*>(GlobalLock(handle_));
    header_->blockCount = count;
  }
  // A negative blockCount is raised to 0 before the image is freed. The lock is given back first,
  // and the free must return 1, so a test using this class also checks that its image can be
  // freed.
  ~RawImage() {
    header_->blockCount = header_->blockCount < 0 ? 0 : header_->blockCount;
    GlobalUnlock(handle_);
    EXPECT_EQ(_GVFreeVectImage(handle_), 1);
  }
  // Copying is barred because two objects with one handle would unlock and free it twice.
  RawImage(const RawImage&) = delete;
  RawImage& operator=(const RawImage&) = delete;
  VectImageHeader* header() const { return header_; }
  MetaBlock* record(int32_t i) const { return MetaBlockAt(header_, i); }

 private:
  HGLOBAL handle_;
  VectImageHeader* header_;
};

TEST(ImageRecords, InitDrawInfoDefaults) {
  DrawInfo d;
  // The 0xEE fill makes a byte that InitDrawInfoLD leaves unwritten differ from want, which starts
  // from zero. The memcmp below covers the whole struct, padding included.
  std::memset(&d, 0xEE, sizeof d);
  InitDrawInfoLD(&d);
  DrawInfo want;
  std::memset(&want, 0, sizeof want);
  want.pen.widthX = 1;
  want.pen.widthY = 1;
  want.brush.colour = 0xFFFFFF;
  want.font.weight = 400;
  want.font.charSet = 1;
  want.bkMode = 2;
  want.bkColor = 0xFFFFFF;
  // Three 32-bit words fill the first 12 bytes of kit10; what follows them in kit10 must be zero.
  const int32_t kitWords[3] = {168, 13, 1};
  std::memcpy(want.kit10, kitWords, sizeof kitWords);
  EXPECT_EQ(std::memcmp(&d, &want, sizeof d), 0);
  InitDrawInfoLD(nullptr);  // harmless
}

TEST(ImageRecords, SetMetaBlockBaseStartsTheRecord) {
  RawImage image(3, 3);
  DrawInfo d;
  InitDrawInfoLD(&d);
  // A value other than the default shows that the record gets the caller's attributes and not
  // fresh defaults.
  d.pen.colour = 0x123456;
  MetaBlock* r = SetMetaBlockBase(image.header(), 2, &d, kMetaSolid);
  ASSERT_EQ(r, image.record(2));
  // Indexes count from 0 and block ids from 1, so index 2 gets id 3.
  EXPECT_EQ(r->blockId, 3u);
  EXPECT_EQ(r->blockType, 1007);
  EXPECT_EQ(std::memcmp(&r->drawInfo, &d, sizeof d), 0);
  EXPECT_EQ(r->pointCount, 0);
}

TEST(ImageRecords, SetMetaBlockBaseRefusals) {
  RawImage image(2, 2);
  // Index 1 passes a check against the count of 4 but lies beyond the allocated block, so the
  // refusal must come from the block's real size.
  RawImage lying(1, 4);  // says 4 records, holds 1
  DrawInfo d;
  InitDrawInfoLD(&d);
  const struct {
    const char* name;
    VectImageHeader* header;
    int32_t index;
    const DrawInfo* drawInfo;
  } cases[] = {{"no header", nullptr, 0, &d},
               {"no drawInfo", image.header(), 0, nullptr},
               {"index -1", image.header(), -1, &d},
               {"index = blockCount", image.header(), 2, &d},
               {"past the block", lying.header(), 1, &d}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the 2 checked below was set by this call and not left by the
    // one before.
    SetErrorStatus(0);
    EXPECT_EQ(SetMetaBlockBase(c.header, c.index, c.drawInfo, kMetaLine), nullptr);
    EXPECT_EQ(GetErrorStatus(), 2);
  }
  // The refused call with a valid index but no drawInfo left record 0 untouched.
  EXPECT_EQ(image.record(0)->blockId, 0u);
}

TEST(ImageRecords, AllocParaMemKinds) {
  RawImage image(2, 2);
  MetaBlock* r = image.record(0);
  // Kind 3 counts points: 30 of them take 30 * sizeof(Pnt3d) bytes, held in paraMem.
  auto* points = static_cast<unsigned char*>(AllocParaMem(r, 3, 30));
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(r->paraMem, points);
  EXPECT_EQ(GlobalSize(GlobalHandle(points)), 30 * sizeof(Pnt3d));
  // Kind 1 is held apart from paraMem, so a record can own both blocks. It takes 8 bytes a point,
  // an int32_t x and y, so 30 points need 240 bytes.
  auto* draw = static_cast<unsigned char*>(AllocParaMem(r, 1, 30));
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(KitDrawPointsOf(r), draw);
  EXPECT_EQ(r->paraMem, points);
  EXPECT_EQ(GlobalSize(GlobalHandle(draw)), 30u * 8u);
  for (uint32_t b = 0; b < 30 * sizeof(Pnt3d); ++b) ASSERT_EQ(points[b], 0);

  MetaBlock* t = image.record(1);
  // Kind 4 counts bytes, not points: 52 gives a block of 52.
  auto* text = static_cast<unsigned char*>(AllocParaMem(t, 4, 52));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(t->paraMem, text);
  EXPECT_EQ(GlobalSize(GlobalHandle(text)), 52u);
  for (uint32_t b = 0; b < 52; ++b) ASSERT_EQ(text[b], 0);
  // The image frees all three.
}

TEST(ImageRecords, AllocParaMemRefusals) {
  RawImage image(1, 1);
  MetaBlock* r = image.record(0);
  // With paraMem taken, kind 3 is refused even for a valid count. Kind 1 does not use paraMem, so
  // its cases below fail for their counts alone.
  ASSERT_NE(AllocParaMem(r, 4, 60), nullptr);
  const struct {
    const char* name;
    MetaBlock* record;
    int32_t kind, count, code;
  } cases[] = {
      // clang-format off
      {"no record", nullptr, 3, 1, 2},  {"kind 0", r, 0, 1, 2},  {"kind 2", r, 2, 1, 2},
      {"kind 5", r, 5, 1, 2},           {"count 0", r, 1, 0, 2}, {"count -1", r, 1, -1, 2},
      // clang-format on
      {"paraMem already held", r, 3, 5, 2},
      {"points beyond 4 GiB", r, 1, INT32_MAX, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorStatus(0);
    EXPECT_EQ(AllocParaMem(c.record, c.kind, c.count), nullptr);
    EXPECT_EQ(GetErrorStatus(), c.code);
  }
  for (int32_t nth : {1, 2}) {  // the allocation, then the lock
    SCOPED_TRACE(nth);
    SetErrorStatus(0);
    GvzMemFailNth(kGvzMemAll, nth);
    EXPECT_EQ(AllocParaMem(r, 1, 10), nullptr);
    // Injection is switched off before the checks so that it cannot reach later memory calls.
    GvzMemFailNth(0, 0);
    EXPECT_EQ(GetErrorStatus(), 3);
    // A failure at either step leaves the record without drawing points, so the second round
    // starts from the same state as the first.
    EXPECT_EQ(KitDrawPointsOf(r), nullptr);
  }
}

// The drawing data of a record: its device rectangle through crdMap (here 6 pixels per
// unit, device y from 600 at drawing y 0), and for long records each point's pixel.
TEST(ImageRecords, CnvOrglToDrawDerivesDevicePixels) {
  fixtures::TestImage image(3);  // extents 0..100 square: 600 x 600
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  DrawInfo& d = image.drawInfo;

  DxfEntity line = fixtures::Line(P(10, 20), P(50.1, 0));
  // The drawing data is read straight after CnvDxfLine, with no separate call to CnvOrglToDraw.
  ASSERT_EQ(CnvDxfLine(&line, image.header(), 0, &d), 1);
  KitDrawData data = KitDrawDataOf(image.record(0));
  EXPECT_EQ(data.hasPoints, 1);
  EXPECT_EQ(data.left, 60);
  EXPECT_EQ(data.right, 301);  // 300.6 rounds up
  // Device y runs downwards: drawing y 20 gives 600 - 6 * 20 = 480, the top, and y 0 gives 600,
  // the bottom.
  EXPECT_EQ(data.top, 480);
  EXPECT_EQ(data.bottom, 600);

  DxfEntity farOut = fixtures::Line(P(1e300, kNaN), P(-1e300, 0));
  ASSERT_EQ(CnvDxfLine(&farOut, image.header(), 1, &d), 1);
  data = KitDrawDataOf(image.record(1));
  // Values beyond 32 bits are clamped to the nearest limit, since converting such a double
  // directly to int32_t is undefined.
  EXPECT_EQ(data.left, INT32_MIN);
  EXPECT_EQ(data.right, INT32_MAX);
  EXPECT_EQ(data.top, 0);  // NaN gives 0
  EXPECT_EQ(data.bottom, 600);

  DxfEntity poly = fixtures::Polyline(25);  // vertices (k, 2k, 3k)
  ASSERT_EQ(CnvDxfPolyline(&poly, image.header(), 2, &d), 1);
  const MetaBlock* r = image.record(2);
  const auto* pixels = static_cast<const int32_t*>(KitDrawPointsOf(r));
  ASSERT_NE(pixels, nullptr);
  for (int32_t k = 0; k < 25; ++k) {
    // Pixels lie as x, y pairs. Vertex 24 is (24, 48), so its pair is 144 and 600 - 288 = 312,
    // which are also the right and top of the rectangle below.
    EXPECT_EQ(pixels[2 * k], 6 * k);
    EXPECT_EQ(pixels[2 * k + 1], 600 - 12 * k);
  }
  data = KitDrawDataOf(r);
  EXPECT_EQ(data.left, 0);
  EXPECT_EQ(data.right, 144);
  EXPECT_EQ(data.top, 600 - 288);
  EXPECT_EQ(data.bottom, 600);
}

TEST(ImageRecords, CnvOrglToDrawRefusals) {
  RawImage image(2, 2);
  DrawInfo d;
  InitDrawInfoLD(&d);
  MetaBlock* r = SetMetaBlockBase(image.header(), 0, &d, kMetaPolyline);
  ASSERT_NE(r, nullptr);
  // The last argument is a block id counted from 1, so with two records 0 and 3 are out of range.
  EXPECT_EQ(CnvOrglToDraw(image.header(), 0, r->blockId), 1);
  EXPECT_EQ(KitDrawDataOf(r).hasPoints, 0);  // no points, no rectangle
  EXPECT_EQ(CnvOrglToDraw(nullptr, 0, 1), 0);
  EXPECT_EQ(CnvOrglToDraw(image.header(), 0, 0), 0);
  EXPECT_EQ(CnvOrglToDraw(image.header(), 0, 3), 0);
  EXPECT_EQ(CnvOrglToDraw(image.header(), 0, 2), 0);  // record 1 was never started
  r->pointCount = 30;                                 // more than inline, but no parameter memory
  EXPECT_EQ(CnvOrglToDraw(image.header(), 0, 1), 0);
  // More points than the memory holds: only those held are read.
  auto* points = static_cast<Pnt3d*>(AllocParaMem(r, 3, 25));
  ASSERT_NE(points, nullptr);
  // Index 24 is the last point the block holds, while pointCount still says 30.
  points[24] = P(-1, 0);
  EXPECT_EQ(CnvOrglToDraw(image.header(), 0, 1), 1);
  EXPECT_EQ(KitDrawDataOf(r).hasPoints, 1);
  EXPECT_EQ(KitDrawDataOf(r).left, 0);  // the zero crdMap maps every point to 0
}

TEST(ImageRecords, FreeVectImageFreesEverythingItsRecordsOwn) {
  // Taken before the image is allocated, so the image's own block is part of the difference.
  GvzMemStats before = GvzMemGetStats();
  HGLOBAL image = GlobalAlloc(kDxfMemFlags, kVectHeaderSize + 2 * kMetaBlockSize);
  {
    fixtures::ImageLock header(image);
    header->blockCount = 2;
    ASSERT_NE(AllocParaMem(header.record(0), 3, 25), nullptr);
    ASSERT_NE(AllocParaMem(header.record(0), 1, 25), nullptr);
    ASSERT_NE(AllocParaMem(header.record(1), 4, 60), nullptr);
    // The attached block is handed to the record and is freed with the image, not by the test.
    header.record(1)->attachData = DxfAllocLocked(kDxfTextDataSize);
    header.record(1)->attachSize = static_cast<int32_t>(kDxfTextDataSize);
  }
  // The five are the image, record 0's points and drawing points, record 1's text and its attached
  // block.
  EXPECT_EQ(GvzMemGetStats().liveBlocks, before.liveBlocks + 5);
  EXPECT_EQ(_GVFreeVectImage(image), 1);
  GvzMemStats after = GvzMemGetStats();
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
  // Blocks from AllocParaMem are locked while the record holds them, so freeing must give back the
  // locks as well as the memory.
  EXPECT_EQ(after.liveLocks, before.liveLocks);
}

TEST(ImageRecords, FreeVectImageOfOddImages) {
  // All zero, with room for records; and one whose count exceeds its block.
  HGLOBAL zero = GlobalAlloc(kDxfMemFlags, kVectHeaderSize + 3 * kMetaBlockSize);
  // blockCount is 0 here, so the room for three records must not matter.
  EXPECT_EQ(_GVFreeVectImage(zero), 1);
  HGLOBAL lying = GlobalAlloc(kDxfMemFlags, kVectHeaderSize);
  // The block has no room for even one record, so freeing must be bounded by the block's size and
  // not by the count of 1000.
  static_cast<VectImageHeader*>(GlobalLock(lying))->blockCount = 1000;
  GlobalUnlock(lying);
  EXPECT_EQ(_GVFreeVectImage(lying), 1);
  EXPECT_EQ(_GVFreeVectImage(nullptr), 0);
}

}  // namespace
