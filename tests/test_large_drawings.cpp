// A load that needs more movable blocks than a process gets: 70,000 TEXTs (each with an
// attached block and, beyond 7 characters, parameter memory of the kit) and POLYLINEs of
// more than 24 vertices. The blocks beyond the limit are fixed memory; the image loads,
// saves and frees as any other.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/DxfAttachData.h"
#include "plugin/DxfPlugin.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kTexts = 70000;
constexpr int kPolylines = 50;
constexpr int kVertices = 30;

// The TEXTs and POLYLINEs, then `last` (whole entities).
std::string ManyEntities(const std::string& last = "") {
  std::string d = "0\nSECTION\n2\nENTITIES\n";
  char line[160];
  for (int i = 0; i < kTexts; ++i) {
    std::snprintf(line, sizeof line, "0\nTEXT\n10\n%d.5\n20\n%d\n40\n1.5\n1\nLabel %05d\n", i % 500,
                  i / 500, i);
    d += line;
  }
  for (int i = 0; i < kPolylines; ++i) {
    d += "0\nPOLYLINE\n66\n1\n70\n1\n";
    for (int v = 0; v < kVertices; ++v) {
      std::snprintf(line, sizeof line, "0\nVERTEX\n10\n%d\n20\n%d\n", v, i);
      d += line;
    }
    d += "0\nSEQEND\n";
  }
  return d + last + "0\nENDSEC\n0\nEOF\n";
}

std::string TextOf(const MetaBlock* r) {
  const auto* block = static_cast<const unsigned char*>(r->paraMem);
  int32_t length;
  std::memcpy(&length, block, sizeof length);
  return std::string(reinterpret_cast<const char*>(block) + 12, static_cast<size_t>(length));
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(LargeDrawing, MoreBlocksThanMovableHandlesLoadSaveAndFree) {
  TempFile file(ManyEntities());
  HGLOBAL image = _GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr) << "error " << GetErrorStatus();
  GvzMemStats stats = GvzMemGetStats();
  EXPECT_GT(stats.liveBlocks - stats.movableBlocks, kTexts)
      << "the blocks beyond the movable limit are fixed";
  // Per TEXT an attached block and its text; per POLYLINE one attached block and two
  // blocks of points; and the image.
  EXPECT_EQ(stats.liveBlocks, 2 * kTexts + 3 * kPolylines + 1);

  auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->blockCount, kTexts + kPolylines);
  for (int i : {0, 40000, kTexts - 1}) {
    SCOPED_TRACE(i);
    const MetaBlock* r = MetaBlockAt(header, i);
    EXPECT_EQ(r->blockType, kMetaText);
    ASSERT_NE(r->attachData, nullptr);
    EXPECT_EQ(r->attachSize, static_cast<int32_t>(kDxfTextDataSize));
    char want[16];
    std::snprintf(want, sizeof want, "Label %05d", i);
    EXPECT_STREQ(static_cast<const DxfTextData*>(r->attachData)->text, want);
    EXPECT_EQ(TextOf(r), want);
    EXPECT_EQ(r->points[0].x, i % 500 + 0.5);
  }
  const MetaBlock* last = MetaBlockAt(header, kTexts + kPolylines - 1);
  EXPECT_EQ(last->blockType, kMetaPolyline);
  EXPECT_EQ(last->pointCount, kVertices);
  EXPECT_EQ(static_cast<const Pnt3d*>(last->paraMem)[kVertices - 1].x, kVertices - 1.0);
  GlobalUnlock(image);

  std::string saved = TempPath(".dxf");
  ASSERT_EQ(_GVDxfFileSave(saved.c_str(), image, 0, 0, 0, 0), 1) << "error " << GetErrorStatus();
  std::string text = ReadFileBytes(saved);
  std::remove(saved.c_str());
  EXPECT_EQ(Count(text, "\r\nTEXT\r\n"), static_cast<size_t>(kTexts));
  EXPECT_EQ(Count(text, "\r\nVERTEX\r\n"), static_cast<size_t>(kPolylines * kVertices));
  EXPECT_NE(text.find("\r\nLabel 69999\r\n"), std::string::npos);
  _GVFreeVectImage(image);  // the leak check sees every block, fixed or movable, freed
}

// Readers that work in blocks of their own while they read (an ELLIPSE's and a HATCH's
// points, a SPLINE's values) still get them once the movable blocks are all taken.
TEST(LargeDrawing, ReadersGetScratchBlocksBeyondTheMovableLimit) {
  const std::string last =
      "0\nELLIPSE\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
      "0\nSPLINE\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n"
      "40\n1\n40\n1\n40\n1\n10\n0\n20\n0\n10\n1\n20\n2\n10\n3\n20\n2\n10\n4\n20\n0\n"
      "0\nHATCH\n2\nSOLID\n70\n1\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n"
      "10\n0\n20\n0\n10\n5\n20\n0\n10\n0\n20\n5\n97\n0\n75\n0\n76\n1\n98\n0\n";
  TempFile file(ManyEntities(last));
  HGLOBAL image = _GVDxfFileLoad(file.path(), 0, 0, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr) << "error " << GetErrorStatus();
  auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
  ASSERT_NE(header, nullptr);
  EXPECT_GE(header->blockCount, kTexts + kPolylines + 3);
  GlobalUnlock(image);
  _GVFreeVectImage(image);
}

// Drawings that a few bytes of curves would make huge: 20,000 ELLIPSEs that are lines
// (ratio 1e-300) make 2 points each; an LWPOLYLINE of 150,000 bulges of nearly a full
// circle needs more points than a load may hold and fails at once with error 3.
TEST(LargeDrawing, AmplificationByFlatteningIsBounded) {
  std::string flat = "0\nSECTION\n2\nENTITIES\n";
  char line[160];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, "0\nELLIPSE\n10\n%d\n20\n%d\n11\n5\n21\n0\n40\n1e-300\n",
                  i % 300, i / 300);
    flat += line;
  }
  TempFile ellipses(flat + "0\nENDSEC\n0\nEOF\n");
  HGLOBAL image = _GVDxfFileLoad(ellipses.path(), 0, 0, 0, 0, 0, 0);
  ASSERT_NE(image, nullptr) << "error " << GetErrorStatus();
  auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
  ASSERT_EQ(header->blockCount, 20000);
  for (int i = 0; i < header->blockCount; ++i) {
    ASSERT_EQ(MetaBlockAt(header, i)->pointCount, 2) << i;
  }
  GlobalUnlock(image);
  _GVFreeVectImage(image);

  std::string arcs = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n";
  for (int i = 0; i < 150000; ++i) {
    std::snprintf(line, sizeof line, "10\n%d\n20\n%d\n42\n9\n", i % 10, i / 10);
    arcs += line;
  }
  TempFile polyline(arcs + "0\nENDSEC\n0\nEOF\n");
  SetErrorStatus(0);
  EXPECT_EQ(_GVDxfFileLoad(polyline.path(), 0, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(GetErrorStatus(), 3);
  EXPECT_EQ(GvzMemGetStats().liveBlocks, 0) << "nothing left behind";
}

}  // namespace
