// The DXF writer over images built by hand: the bytes of every entity kind, the layers,
// the refusals, and saves that fail at any write or are stopped, which must leave the
// target as it was and nothing beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TextFileTestSeams.h"
#include "plugin/DxfPlugin.h"
#include "tests/support/DxfGroups.h"
#include "tests/support/TestSupport.h"
#include "writer/DxfWriterInternal.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDegree = 0.017453292519943295;

void* LockedBlock(uint32_t bytes) {
  HGLOBAL h = GlobalAlloc(kDxfMemFlags, bytes);
  return h != nullptr ? GlobalLock(h) : nullptr;
}

// An image as the builder leaves it: header, records, parameter memory and attached
// blocks, all in global memory; freed with the kit's _GVFreeVectImage.
class TestImage {
 public:
  explicit TestImage(int32_t records) {
    handle_ = GlobalAlloc(kDxfMemFlags,
                          kVectHeaderSize + kMetaBlockSize * static_cast<uint32_t>(records));
    header_ = static_cast<VectImageHeader*>(GlobalLock(handle_));
    std::memcpy(header_->tag, kVectImageTag, sizeof kVectImageTag);
    header_->extMin = Pnt3d{-1.5, -2.25, 0.0};
    header_->extMax = Pnt3d{100.0, 50.125, 0.0};
    header_->crdMap.scaleX = 8.0;
    header_->crdMap.scaleY = -8.0;
    header_->crdMapCopy = header_->crdMap;
    header_->blockCount = records;
  }
  ~TestImage() {
    GlobalUnlock(handle_);
    _GVFreeVectImage(handle_);
  }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  HGLOBAL handle() const { return handle_; }
  VectImageHeader* header() const { return header_; }

  // Record i with its type, pen (style, colour) and points.
  MetaBlock* Record(int32_t i, int32_t type, std::vector<Pnt3d> points = {}, int32_t style = 0,
                    uint32_t colour = 0x0000FF) {
    MetaBlock* r = MetaBlockAt(header_, i);
    r->blockType = type;
    r->drawInfo.pen.style = style;
    r->drawInfo.pen.colour = colour;
    r->pointCount = static_cast<int32_t>(points.size());
    r->drawCount = r->pointCount;
    if (points.size() <= kMetaInlinePoints) {
      for (size_t k = 0; k < points.size(); ++k) r->points[k] = points[k];
    } else {
      r->paraMem = LockedBlock(static_cast<uint32_t>(points.size() * sizeof(Pnt3d)));
      std::memcpy(r->paraMem, points.data(), points.size() * sizeof(Pnt3d));
    }
    return r;
  }

  // A polyline data block with `vertexRecords` vertex records, attached to `r`.
  DxfPolylineHead* AttachPolyline(MetaBlock* r, int32_t vertexRecords) {
    uint32_t size = kDxfPolyRecordSize * static_cast<uint32_t>(1 + vertexRecords);
    auto* head = static_cast<DxfPolylineHead*>(LockedBlock(size));
    head->verticesFollow = 1;
    head->vertexCount = vertexRecords;
    r->attachData = head;
    r->attachSize = static_cast<int32_t>(size);
    return head;
  }
  static DxfVertex* VertexOf(DxfPolylineHead* head, int32_t k) {
    return reinterpret_cast<DxfVertex*>(reinterpret_cast<unsigned char*>(head) +
                                        kDxfPolyRecordSize * static_cast<uint32_t>(1 + k));
  }

  // A TEXT record: its text block inline when it fits, else in parameter memory.
  DxfTextData* Text(int32_t i, Pnt3d p0, Pnt3d p1, const std::string& text, double height,
                    uint32_t textColour) {
    MetaBlock* r = Record(i, kMetaText, {p0, p1}, 0, 0x00FF00);
    r->drawKind = kEmrExtTextOutA;
    r->drawInfo.textColor = textColour;
    r->drawInfo.textHeight = -height;
    if (!text.empty()) {
      uint32_t blockSize = static_cast<uint32_t>(12 + 5 * text.size());
      unsigned char* block = r->params;
      if (blockSize > kMetaParamsSize) {
        r->paraMem = LockedBlock(blockSize);
        block = static_cast<unsigned char*>(r->paraMem);
      }
      int32_t length = static_cast<int32_t>(text.size());
      std::memcpy(block, &length, sizeof length);
      std::memcpy(block + 12, text.data(), text.size());
    }
    auto* data = static_cast<DxfTextData*>(LockedBlock(kDxfTextDataSize));
    data->height = 99.0;  // not written: the record's height is
    data->widthFactor = 1.0;
    std::strcpy(data->styleName, "STANDARD");
    r->attachData = data;
    r->attachSize = static_cast<int32_t>(kDxfTextDataSize);
    return data;
  }

 private:
  HGLOBAL handle_;
  VectImageHeader* header_;
};

// A directory of its own for each test, so that "nothing beside the target" can be seen.
class TempDir {
 public:
  TempDir() : path_(TempPath("-dir")) { fs::create_directory(path_); }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Golden(const std::string& name) {
  return std::string(GVZ_TEST_DATA) + "/golden/" + name;
}

// Compares saved bytes with a committed expected file, naming the first group that
// differs; GVZ_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& bytes, const std::string& name) {
  if (std::getenv("GVZ_UPDATE_GOLDEN") != nullptr) WriteBytes(Golden(name), bytes);
  std::string expected = ReadFileBytes(Golden(name));
  ASSERT_FALSE(expected.empty()) << name;
  EXPECT_TRUE(SameGroups(GroupsOfFile(bytes), GroupsOfFile(expected))) << name;
  EXPECT_TRUE(bytes == expected) << name << " differs from the saved bytes";
}

// Saves an image to a fresh path and returns the file's bytes (empty on failure).
std::string Save(HGLOBAL image, uint32_t progress = 0, int* result = nullptr) {
  TempDir dir;
  std::string path = dir.File("out.dxf");
  SetErrorStatus(0);
  int r = _GVDxfFileSave(path.c_str(), image, progress, 0, 0, 0);
  if (result != nullptr) *result = r;
  return r == 1 ? ReadFileBytes(path) : std::string();
}

// The value lines that follow each occurrence of group code `code` (e.g. " 40").
std::vector<std::string> Values(const std::string& dxf, const std::string& code) {
  std::vector<std::string> values;
  for (const DxfGroupLines& group : GroupsOfFile(dxf)) {
    if (group.code == code) values.push_back(group.value);
  }
  return values;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SaveDxf, ImageWithoutRecordsGivesACompleteFile) {
  TestImage image(0);
  // The extents of a drawing that nothing widened are written as stored.
  image.header()->extMin = Pnt3d{2147483647.0, 2147483647.0, 0.0};
  image.header()->extMax = Pnt3d{-2147483648.0, -2147483648.0, 0.0};
  RecordingProgress progress;
  int result = 0;
  std::string bytes = Save(image.handle(), progress.handle(), &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(GetErrorStatus(), 0);
  EXPECT_EQ(progress.calls, 0);
  ExpectGolden(bytes, "empty.dxf");
  // Every line ends in CR LF, and there are no bare LFs.
  EXPECT_EQ(Count(bytes, "\n"), Count(bytes, "\r\n"));
  EXPECT_EQ(Count(bytes, "  0\r\nLAYER\r\n"), 35u);
  EXPECT_NE(
      bytes.find(
          "  0\r\nLAYER\r\n  2\r\n34\r\n 70\r\n    64\r\n 62\r\n     7\r\n  6\r\nPHANTOM2\r\n"),
      std::string::npos);
}

// The entities of EveryEntityKind's image as saved, record by record; the 30 vertices of
// the second POLYLINE are (k, k / 2).
DxfGroupList EveryKindEntities() {
  DxfGroupList groups = Groups(
      {"0|3DFACE|8|7|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|0.000000|31|0.000000|"
       "12|1.000000|22|1.000000|32|0.500000|13|0.000000|23|1.000000|33|0.500000|70|5",
       "0|3DFACE|8|15|10|0.000000|20|0.000000|30|0.000000|11|2.000000|21|0.000000|31|"
       "0.000000|12|2.000000|22|2.000000|32|0.000000|13|2.000000|23|2.000000|33|0.000000|70|"
       "0",
       "0|ARC|8|24|39|0.250000|10|10.000000|20|20.000000|30|5.000000|40|2.000000|50|0.000000|"
       "51|90.000000",
       "0|CIRCLE|8|32|39|0.000000|10|5.000000|20|2.000000|30|1.500000|40|3.500000",
       "0|LINE|8|5|39|2.000000|10|-1.000000|20|-2.000000|30|-3.000000|11|4.000000|21|"
       "5.000000|31|6.000000",
       "0|POINT|8|6|10|7.000000|20|8.000000|30|9.000000|39|1.000000|50|45.000000",
       "0|SOLID|8|6|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|0.000000|31|0.000000|"
       "12|0.000000|22|1.000000|32|0.000000|13|1.000000|23|1.000000|33|0.000000|39|0.000000",
       "0|SOLID|8|6|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|0.000000|31|0.000000|"
       "12|1.000000|22|1.000000|32|0.000000|13|1.000000|23|1.000000|33|0.000000|39|0.000000",
       "0|POLYLINE|8|7|66|1|10|0.000000|20|0.000000|30|3.000000|39|0.500000|70|1|40|0.100000|"
       "41|0.200000|71|2|72|0|73|0|74|0|75|6",
       "0|VERTEX|10|0.000000|20|0.000000|30|0.000000|40|0.000000|41|0.500000|42|0.000000|70|"
       "32|50|0.000000|71|1|72|0|73|0|74|0",
       "0|VERTEX|10|1.000000|20|1.000000|30|0.000000|40|1.000000|41|1.500000|42|0.500000|70|"
       "33|50|10.000000|71|2|72|0|73|0|74|-1",
       "0|VERTEX|10|2.000000|20|0.000000|30|0.000000|40|2.000000|41|2.500000|42|1.000000|70|"
       "34|50|20.000000|71|3|72|0|73|0|74|-2",
       "0|SEQEND",
       "0|POLYLINE|8|0|66|1|10|0.000000|20|0.000000|30|0.000000|39|0.000000|70|0|40|0.000000|"
       "41|0.000000|71|0|72|0|73|0|74|0|75|0"});
  for (int k = 0; k < 30; ++k) Append(&groups, PlainVertex(k, k * 0.5));
  DxfGroupList end = Groups(
      {"0|SEQEND",
       "0|POLYLINE|8|0|66|1|10|0.000000|20|0.000000|30|0.000000|39|0.000000|70|0|40|0.000000|"
       "41|0.000000|71|0|72|0|73|0|74|0|75|0",
       "0|SEQEND",
       "0|TEXT|8|0|39|0.750000|10|1.000000|20|2.000000|30|0.000000|40|2.500000|1|Hello|50|"
       "30.000000|41|1.000000|51|0.000000|7|STANDARD|71|2|72|0|11|3.000000|21|4.000000|31|"
       "0.000000|73|0",
       "0|TEXT|8|4|39|0.000000|10|5.000000|20|6.000000|30|0.000000|40|1.000000|1|"
       "Centred and long|50|0.000000|41|1.000000|51|15.000000|7|ROMANS|71|0|72|1|11|5.000000|"
       "21|6.000000|31|0.000000|73|0",
       "0|TEXT|8|6|39|0.000000|10|0.000000|20|0.000000|30|0.000000|40|1.000000|1||50|"
       "0.000000|41|1.000000|51|0.000000|7|STANDARD|71|0|72|0|11|0.000000|21|0.000000|31|"
       "0.000000|73|0",
       "0|LINE|8|0|39|0.000000|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|1.000000|"
       "31|1.000000"});
  Append(&groups, end);
  return groups;
}

TEST(SaveDxf, EveryEntityKind) {
  TestImage image(18);
  // 3DFACE, four corners and three, dashed and dotted; edge flags in params word 3.
  MetaBlock* face4 =
      image.Record(0, kMeta3DFace, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0.5}}, 1);
  int32_t flags = 5;
  std::memcpy(face4->params + 12, &flags, 4);
  image.Record(1, kMeta3DFace, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 2, 0x00FFFF);
  // ARC of centre (10, 20, 5), radius 2, from 0 to 90 degrees, as the builder stores it.
  // clang-format off
  image.Record(2, kMetaArc,
               {{8, 18, 5}, {12, 22, 0}, {10 + std::cos(0.0) * 2, 20 + std::sin(0.0) * 2, 0},
                {10 + std::cos(90 * kDegree) * 2, 20 + std::sin(90 * kDegree) * 2, 0}},
               3, 0xFFFF00)->thickness = 0.25;
  // clang-format on
  // CIRCLE of corners (0, 4) and (10, 0): centre (5, 2), radius the mean 3.5.
  image.Record(3, kMetaCircle, {{0, 4, 1.5}, {10, 0, 0}}, 4, 0xFF0000);
  MetaBlock* line = image.Record(4, kMetaLine, {{-1, -2, -3}, {4, 5, 6}}, 0, 0xFF00FF);
  line->thickness = 2.0;
  MetaBlock* point = image.Record(5, kMetaPoint, {{7, 8, 9}}, 0, 0x000000);
  point->thickness = 1.0;
  point->angle = 45.0;
  image.Record(6, kMetaSolid, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0, 0xFFFFFF);
  image.Record(7, kMetaSolid, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0, 0x808080);
  // POLYLINE of three vertices, its stored vertex pointer stale.
  MetaBlock* poly = image.Record(8, kMetaPolyline, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 1);
  DxfPolylineHead* head = image.AttachPolyline(poly, 3);
  head->flags = 1;
  head->thickness = 0.5;
  head->elevation = Pnt3d{0, 0, 3};
  head->startWidth = 0.1;
  head->endWidth = 0.2;
  head->meshM = 2;
  head->curveType = 6;
  head->vertices = reinterpret_cast<DxfVertex*>(0x1234);
  for (int32_t k = 0; k < 3; ++k) {
    DxfVertex* v = TestImage::VertexOf(head, k);
    v->flags = 32 + k;
    v->bulge = 0.5 * k;
    v->tangent = 10.0 * k;
    v->startWidth = k;
    v->endWidth = k + 0.5;
    v->index1 = k + 1;
    v->index4 = -k;
    v->position = Pnt3d{99, 99, 99};  // not written: the record's points are
  }
  // POLYLINE of 30 vertices, its points in parameter memory.
  std::vector<Pnt3d> thirty;
  for (int k = 0; k < 30; ++k) thirty.push_back(Pnt3d{k * 1.0, k * 0.5, 0});
  image.AttachPolyline(image.Record(9, kMetaPolyline, thirty), 30);
  // POLYLINE without vertices.
  image.AttachPolyline(image.Record(10, kMetaPolyline), 0);
  // TEXT without justification: its alignment point is P1; height from the record.
  DxfTextData* plain = image.Text(11, {1, 2, 0}, {3, 4, 0}, "Hello", 2.5, 0x0000FF);
  plain->rotation = 30.0;
  plain->thickness = 0.75;
  plain->generationFlags = 2;
  // A centred TEXT too long to be inline: P0 is both points.
  DxfTextData* centred = image.Text(12, {5, 6, 0}, {7, 8, 0}, "Centred and long", 1.0, 0xFF0000);
  centred->hJustify = 1;
  centred->obliqueAngle = 15.0;
  std::strcpy(centred->styleName, "ROMANS");
  image.Text(13, {0, 0, 0}, {0, 0, 0}, "", 1.0, 0xFFFFFF);  // an empty text
  // clang-format off
  image.Record(14, 1009, {{1, 1, 1}});                         // a type of no one's
  image.Record(15, kMetaPolyline, {{1, 1, 1}});                // no attached block
  image.Record(16, kMetaText, {{1, 1, 1}, {2, 2, 2}});         // no attached block
  // clang-format on
  image.Record(17, kMetaLine, {{0, 0, 0}, {1, 1, 1}}, 7, 0x000080);

  RecordingProgress progress;
  int result = 0;
  std::string bytes = Save(image.handle(), progress.handle(), &result);
  ASSERT_EQ(result, 1);
  EXPECT_TRUE(SameGroups(SectionGroups(bytes, "ENTITIES"), EveryKindEntities()));

  EXPECT_EQ(progress.calls, 18);  // also for the records that write nothing
  EXPECT_EQ(progress.lastCurrent, 17);
  EXPECT_EQ(progress.lastTotal, 17);
  EXPECT_EQ(progress.lastFirst, 0);
  EXPECT_EQ(progress.lastLast, 100);
  // What the golden file shows, spelled out.
  EXPECT_NE(bytes.find("  0\r\nCIRCLE\r\n  8\r\n32\r\n 39\r\n0.000000\r\n 10\r\n5.000000\r\n"
                       " 20\r\n2.000000\r\n 30\r\n1.500000\r\n 40\r\n3.500000\r\n"),
            std::string::npos);
  EXPECT_EQ(Values(bytes, " 50")[0], "0.000000");   // ARC start
  EXPECT_EQ(Values(bytes, " 51")[0], "90.000000");  // ARC end
  // SOLID: corner 3 is the stored P3, corner 4 P2; with three points both are P2.
  // 3DFACE: corner 4 is P3, or P2 again with three points.
  EXPECT_EQ(Values(bytes, " 12"),
            (std::vector<std::string>{"1.000000", "2.000000", "0.000000", "1.000000"}));
  EXPECT_EQ(Values(bytes, " 13"),
            (std::vector<std::string>{"0.000000", "2.000000", "1.000000", "1.000000"}));
  EXPECT_EQ(Count(bytes, "VERTEX"), 33u);
  EXPECT_EQ(Count(bytes, "SEQEND"), 3u);
  EXPECT_EQ(Count(bytes, "\r\nTEXT\r\n"), 3u);
  EXPECT_EQ(Values(bytes, "  1"),
            (std::vector<std::string>{"AC1006", "Hello", "Centred and long", ""}));
  EXPECT_EQ(Values(bytes, " 11")[5], "3.000000");  // TEXT without justification: P1
  EXPECT_EQ(Values(bytes, " 11")[6], "5.000000");  // centred TEXT: P0
  // The record's height, made positive.
  EXPECT_NE(bytes.find(" 40\r\n2.500000\r\n  1\r\nHello\r\n"), std::string::npos);
  EXPECT_EQ(head->vertices, TestImage::VertexOf(head, 0));
}

// Only a TEXT without any justification is aligned at P1; one justified in either
// direction alone is aligned at P0.
TEST(SaveDxf, TextAlignmentPointByBothJustifications) {
  const struct {
    int32_t hJustify, vJustify;
    const char* alignX;  // group 11
  } cases[] = {{0, 0, "3.000000"},
               {0, 1, "1.000000"},
               {0, 2, "1.000000"},
               {0, 3, "1.000000"},
               {2, 0, "1.000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.hJustify << " v " << c.vJustify);
    TestImage image(1);
    DxfTextData* data = image.Text(0, {1, 2, 0}, {3, 4, 0}, "T", 1.0, 0x0000FF);
    data->hJustify = c.hJustify;
    data->vJustify = c.vJustify;
    std::string bytes = Save(image.handle());
    EXPECT_EQ(Values(bytes, " 11"), std::vector<std::string>{c.alignX});
    EXPECT_EQ(Values(bytes, " 72"), std::vector<std::string>{std::to_string(c.hJustify)});
    EXPECT_EQ(Values(bytes, " 73"), std::vector<std::string>{std::to_string(c.vJustify)});
  }
}

TEST(SaveDxf, LayerEncodesPenStyleAndBasicColour) {
  struct Case {
    uint32_t colour;
    int32_t nearest;
  };
  const Case colours[] = {
      // clang-format off
      {0x000000, 0}, {0x0000FF, 1}, {0x00FFFF, 2}, {0x00FF00, 3}, {0xFFFF00, 4},
      {0xFF0000, 5}, {0xFF00FF, 6}, {0xFFFFFF, 7},
      {0x808080, 7},    // grey: 381 to white, 384 to black
      // clang-format on
      {0x000080, 1},    // dark red: 127 to red, 128 to black
      {0x7F7F7F, 0},    // a shade darker: 381 to black, 384 to white
      {0xAB0000FF, 1},  // the top byte is not a colour
      {0x00A0A0, 2},    // olive: nearer yellow than green, red or black
  };
  for (const Case& c : colours) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(GetNearColorNo(c.colour), c.nearest);
  }
  struct LayerCase {
    int32_t style;
    uint32_t pen;
    uint32_t text;
    int32_t drawKind;
    int32_t layer;
  };
  const LayerCase layers[] = {
      // clang-format off
      {0, 0x0000FF, 0, kEmrLineTo, 0},       {0, 0x000000, 0, kEmrLineTo, 6},  // black is 7
      {1, 0x00FF00, 0, kEmrPolyline, 9},     {4, 0xFFFFFF, 0, kEmrArc, 34},
      {5, 0x0000FF, 0, kEmrLineTo, 0},       {-1, 0xFF0000, 0, kEmrLineTo, 4},
      // clang-format on
      {2, 0x0000FF, 0xFF0000, kEmrExtTextOutA, 18},  // TEXT: the text colour counts
      {2, 0x0000FF, 0xFF0000, kEmrPolygon, 14},
  };
  for (const LayerCase& c : layers) {
    SCOPED_TRACE(c.layer);
    MetaBlock record{};
    record.drawInfo.pen.style = c.style;
    record.drawInfo.pen.colour = c.pen;
    record.drawInfo.textColor = c.text;
    record.drawKind = c.drawKind;
    EXPECT_EQ(GetDxfLayerNo(&record), c.layer);
  }
}

TEST(SaveDxf, RefusalsLeaveTheTargetAlone) {
  TempDir dir;
  std::string target = dir.File("drawing.dxf");
  WriteBytes(target, "old drawing");
  TestImage ours(1);
  ours.Record(0, kMetaLine, {{0, 0, 0}, {1, 1, 0}});
  TestImage foreign(1);
  std::memcpy(foreign.header()->tag, "VECTOR_DXG", 11);
  std::string notADirectory = target + "/out.dxf";

  struct Case {
    const char* what;
    HGLOBAL image;
    std::string path;
    int32_t code;
  };
  const Case cases[] = {
      {"null image", nullptr, target, 5},
      {"another library's image", foreign.handle(), target, 7},
      {"missing directory", ours.handle(), dir.File("missing/out.dxf"), 6},
      {"a file as directory", ours.handle(), notADirectory, 6},
      {"empty path", ours.handle(), "", 6},
      {"a directory as target", ours.handle(), dir.path(), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileSave(c.path.c_str(), c.image, 0, 0, 0, 0), 0);
    EXPECT_EQ(GetErrorStatus(), c.code);
    EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"drawing.dxf"});
    EXPECT_FALSE(fs::exists(dir.path() + ".~0"));
  }
  // The image cannot be locked.
  GvzMemFailNth(kGvzMemLock, 1);
  EXPECT_EQ(_GVDxfFileSave(target.c_str(), ours.handle(), 0, 0, 0, 0), 0);
  EXPECT_EQ(GetErrorStatus(), 3);
  EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
  EXPECT_EQ(GvzTextFileGetStats().openFiles, 0);
}

// An image large enough to reach the file in several writes.
void FillLines(TestImage& image, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    image.Record(i, kMetaLine, {{i * 1.0, 0, 0}, {i * 1.0, 1, 0}}, i % 5, 0x0000FF);
  }
}

// With an unnamed replacement (where the file system makes them) and with a named one.
TEST(SaveDxf, FailureAtAnyStepLeavesTheTargetAsItWas) {
  const int32_t kRecords = 400;
  TestImage image(kRecords);
  FillLines(image, kRecords);
  for (int32_t namedOnly : {0, 1}) {
    SCOPED_TRACE(namedOnly ? "named replacement" : "unnamed replacement");
    GvzTextFileNamedOnly(namedOnly);
    TempDir dir;
    std::string target = dir.File("drawing.dxf");

    // A clean save, counting what it does to the file.
    WriteBytes(target, "old drawing");
    GvzTextFileResetStats();
    ASSERT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 1);
    GvzTextFileStats clean = GvzTextFileGetStats();
    const std::string saved = ReadFileBytes(target);
    ASSERT_GE(clean.writes, 3);
    EXPECT_EQ(clean.closes, 1);
    EXPECT_EQ(clean.links, namedOnly ? 0 : 1);
    EXPECT_EQ(clean.replaces, 1);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"drawing.dxf"});

    struct Fault {
      uint32_t op;
      int32_t count;
    };
    const Fault faults[] = {{kGvzFileWrite, clean.writes},
                            {kGvzFileSync, 1},
                            {kGvzFileClose, 1},
                            {kGvzFileReplace, clean.links + clean.replaces}};
    for (const Fault& f : faults) {
      for (int32_t k = 1; k <= f.count; ++k) {
        SCOPED_TRACE(testing::Message() << "operation " << f.op << ", call " << k);
        WriteBytes(target, "old drawing");
        GvzTextFileFailNth(f.op, k);
        SetErrorStatus(0);
        EXPECT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 0);
        EXPECT_EQ(GvzTextFileFaultFired(), 1);
        EXPECT_EQ(GetErrorStatus(), 6);
        EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"drawing.dxf"});
        EXPECT_EQ(GvzTextFileGetStats().openFiles, 0);
      }
    }
    GvzTextFileFailNth(0, 0);
    // With a stale temporary in the way, the save takes the next name and succeeds.
    WriteBytes(target + ".~0", "stale");
    ASSERT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 1);
    EXPECT_TRUE(ReadFileBytes(target) == saved);
    EXPECT_EQ(ReadFileBytes(target + ".~0"), "stale");
  }
  GvzTextFileNamedOnly(0);
}

// A progress object that, at report `pauseAt`, tells the pipe `ready` and waits forever.
struct PausingProgress {
  GvzProgress base;
  int32_t calls;
  int32_t pauseAt;
  int ready;
};

int32_t GVAPI PauseAtReport(GvzProgress* self, int32_t, int32_t, int32_t, int32_t) {
  auto* p = reinterpret_cast<PausingProgress*>(self);
  if (++p->calls == p->pauseAt) {
    const char byte = 1;
    if (write(p->ready, &byte, 1) != 1) _exit(2);
    for (;;) pause();
  }
  return 1;
}

// The bytes of the files that process `pid` holds open in `folder`, named or not.
off_t BytesOpenIn(pid_t pid, const std::string& folder) {
  off_t bytes = 0;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& e : fs::directory_iterator(fds)) {
    std::error_code ec;
    std::string to = fs::read_symlink(e.path(), ec).string();
    struct stat st {};
    if (!ec && to.rfind(folder + "/", 0) == 0 && stat(e.path().c_str(), &st) == 0) {
      bytes += st.st_size;
    }
  }
  return bytes;
}

// A save killed half-way (as by a crash or a power loss) leaves no file beside its target:
// the replacement has no name until it is whole. Where the file system cannot make a file
// without a name, the one left behind says whose it is and what made it.
TEST(SaveDxf, AKilledSaveLeavesNoFileBehind) {
  const int32_t kRecords = 40000;
  TestImage image(kRecords);
  FillLines(image, kRecords);
  for (int32_t namedOnly : {0, 1}) {
    SCOPED_TRACE(namedOnly ? "named replacement" : "unnamed replacement");
    TempDir dir;
    const std::string target = dir.File("drawing.dxf");
    WriteBytes(target, "old drawing");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      GvzTextFileNamedOnly(namedOnly);
      PausingProgress progress{{PauseAtReport}, 0, kRecords / 2, ready[1]};
      _GVDxfFileSave(target.c_str(), image.handle(),
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&progress)), 0, 0, 0);
      _exit(1);  // the save ended before its pause
    }
    close(ready[1]);
    char byte = 0;
    bool paused = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    // Half of the file is written and on its way to the disk.
    off_t written = paused ? BytesOpenIn(child, dir.path()) : 0;
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(paused);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_GT(written, 2000000);

    EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
    std::vector<std::string> left;
    for (const std::string& name : dir.Names()) {
      if (name != "drawing.dxf") left.push_back(name);
    }
    if (namedOnly == 0) {
      EXPECT_TRUE(left.empty()) << left[0];
    } else {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0].rfind("drawing.dxf.GvzDxf-", 0), 0u) << left[0];
      EXPECT_EQ(left[0].size(), std::string("drawing.dxf.GvzDxf-123456.tmp").size()) << left[0];
      EXPECT_EQ(left[0].substr(left[0].size() - 4), ".tmp");
    }
  }
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A one-line image and a target of old bytes in a folder of its own.
struct OneLineSave {
  TestImage image{1};
  TempDir dir;
  std::string target = dir.File("drawing.dxf");
  OneLineSave() {
    image.Record(0, kMetaLine, {{0, 0, 0}, {1, 1, 0}});
    WriteBytes(target, "old drawing");
  }
};

// A save replaces the file a target names and keeps what it was: its mode (and owner and
// group, where the process may set them), and a symbolic link stays a link to it. The data
// are flushed before the move and the folder after it.
TEST(SaveDxf, TheReplacementKeepsTheTargetsIdentity) {
  OneLineSave s;
  TestImage& image = s.image;
  TempDir& dir = s.dir;
  const std::string& target = s.target;
  // Set-id bits too, which a change of owner after the mode would clear.
  for (mode_t mode : {0600, 0640, 0754, 0666, 06755}) {
    SCOPED_TRACE(mode);
    WriteBytes(target, "old drawing");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    GvzTextFileResetStats();
    ASSERT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 1);
    EXPECT_EQ(StatOf(target).st_mode & 07777, mode);
    EXPECT_EQ(GvzTextFileGetStats().syncs, 1);
    EXPECT_EQ(GvzTextFileGetStats().folderSyncs, 1);
    EXPECT_NE(ReadFileBytes(target), "old drawing");
  }
  if (geteuid() == 0) {  // only a privileged process may give a file to another owner
    WriteBytes(target, "old drawing");
    ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
    ASSERT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 1);
    EXPECT_EQ(StatOf(target).st_uid, 4321u);
    EXPECT_EQ(StatOf(target).st_gid, 4322u);
  }
  // A relative link to a file in another folder, and a link to a link: the file at the end
  // is replaced, the links stay, and nothing is left beside either.
  fs::create_directory(dir.File("sub"));
  std::string real = dir.File("sub/real.dxf");
  WriteBytes(real, "old drawing");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(symlink("sub/real.dxf", dir.File("link.dxf").c_str()), 0);
  ASSERT_EQ(symlink("link.dxf", dir.File("chain.dxf").c_str()), 0);
  for (const char* via : {"link.dxf", "chain.dxf"}) {
    SCOPED_TRACE(via);
    WriteBytes(real, "old drawing");
    ASSERT_EQ(_GVDxfFileSave(dir.File(via).c_str(), image.handle(), 0, 0, 0, 0), 1);
    EXPECT_TRUE(S_ISLNK(StatOf(dir.File("link.dxf")).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(dir.File("chain.dxf")).st_mode));
    EXPECT_EQ(fs::read_symlink(dir.File("link.dxf")).string(), "sub/real.dxf");
    EXPECT_EQ(ReadFileBytes(real), ReadFileBytes(target));
    EXPECT_EQ(StatOf(real).st_mode & 07777, 0640u);
    EXPECT_EQ(fs::directory_entry(real).path().parent_path(), fs::path(dir.File("sub")));
    size_t inSub = 0;
    for (const auto& e : fs::directory_iterator(dir.File("sub"))) inSub += e.path() == real ? 0 : 1;
    EXPECT_EQ(inSub, 0u);
  }
  // A link to a file that is not there yet makes that file.
  ASSERT_EQ(symlink("sub/new.dxf", dir.File("dangling.dxf").c_str()), 0);
  ASSERT_EQ(_GVDxfFileSave(dir.File("dangling.dxf").c_str(), image.handle(), 0, 0, 0, 0), 1);
  EXPECT_EQ(ReadFileBytes(dir.File("sub/new.dxf")), ReadFileBytes(target));
  EXPECT_TRUE(S_ISLNK(StatOf(dir.File("dangling.dxf")).st_mode));
}

// A target that cannot be replaced whole is refused with error 6 before anything is made:
// read-only (for every user, root included), with other hard links (replacing it would
// split it from them), not a regular file, or a loop of links.
TEST(SaveDxf, TargetsThatCannotBeReplacedWholeAreRefused) {
  OneLineSave s;
  TestImage& image = s.image;
  TempDir& dir = s.dir;
  const std::string& target = s.target;
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string path;
  };
  const Case cases[] = {
      {"read-only", [&] { chmod(target.c_str(), 0444); }, target},
      {"hard-linked", [&] { link(target.c_str(), dir.File("other.dxf").c_str()); }, target},
      {"a FIFO", [&] { mkfifo(dir.File("pipe.dxf").c_str(), 0644); }, dir.File("pipe.dxf")},
      {"a loop of links", [&] { symlink("loop.dxf", dir.File("loop.dxf").c_str()); },
       dir.File("loop.dxf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::vector<std::string> names = dir.Names();
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileSave(c.path.c_str(), image.handle(), 0, 0, 0, 0), 0);
    EXPECT_EQ(GetErrorStatus(), 6);
    EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(GvzTextFileGetStats().openFiles, 0);
    chmod(target.c_str(), 0644);
    fs::remove(dir.File("other.dxf"));
    fs::remove(dir.File("pipe.dxf"));
    fs::remove(dir.File("loop.dxf"));
  }
}

// The replacement's name is unique, in the target's folder and says what it is (the
// target's name, shortened at a character's edge when the whole would not fit in a name or
// a path, and the program's): stale files of any earlier naming never block a save, and a
// target path at the platform's limit saves, with a long name or a short one.
TEST(SaveDxf, ReplacementNamesSayWhatTheyAreAndNeitherBlockNorOverflow) {
  OneLineSave s;
  TestImage& image = s.image;
  TempDir& dir = s.dir;
  const std::string& target = s.target;
  for (int n = 0; n < 16; ++n) WriteBytes(target + ".~" + std::to_string(n), "stale");
  ASSERT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 1);
  EXPECT_EQ(dir.Names().size(), 17u);
  EXPECT_EQ(ReadFileBytes(target + ".~15"), "stale");
  auto lastReplacement = [] {
    char replacement[4200];
    GvzTextFileLastReplacement(replacement, sizeof replacement);
    return fs::path(replacement);
  };
  EXPECT_EQ(lastReplacement().parent_path(), fs::path(dir.path()));

  // Names by the target's: the named replacement from the start and the unnamed one when
  // it is given its name take the same form.
  const std::string cyrillic = "\xD0\x96";  // two bytes, one character
  struct Case {
    const char* what;
    std::string name;
    size_t stem;  // bytes of the target's name in the replacement's
  };
  const Case cases[] = {
      {"short", "plan.dxf", 8},
      {"as long as a name may be", std::string(251, 'n') + ".dxf", 255 - 18},
      {"a character at the cut", std::string(236, 'n') + cyrillic + ".dxf", 236},
  };
  for (int32_t namedOnly : {0, 1}) {
    GvzTextFileNamedOnly(namedOnly);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (namedOnly ? ", named" : ", unnamed"));
      std::string path = dir.File(c.name);
      ASSERT_EQ(_GVDxfFileSave(path.c_str(), image.handle(), 0, 0, 0, 0), 1);
      EXPECT_TRUE(ReadFileBytes(path) == ReadFileBytes(target));
      std::string used = lastReplacement().filename().string();
      EXPECT_LE(used.size(), 255u);
      EXPECT_EQ(used.substr(0, c.stem + 8), c.name.substr(0, c.stem) + ".GvzDxf-") << used;
      EXPECT_EQ(used.size(), c.stem + 18) << used;
      EXPECT_EQ(used.substr(used.size() - 4), ".tmp");
      fs::remove(path);
    }
  }
  GvzTextFileNamedOnly(0);

  // Folders nested until the target's path is exactly PATH_MAX - 1 characters: a name too
  // short for the program's part gets a replacement as long as itself.
  for (size_t nameLength : {size_t{200}, size_t{5}}) {
    SCOPED_TRACE(nameLength);
    std::string folder = dir.File("deep");
    const size_t kLongest = 4095;
    while (folder.size() + 1 + nameLength < kLongest) {
      size_t room = kLongest - nameLength - folder.size() - 2;  // the slash before the name too
      folder += "/" + std::string(room < 200 ? room : 200, 'f');
      if (room < 200) break;
    }
    ASSERT_TRUE(fs::create_directories(folder));
    std::string longTarget = folder + "/" + std::string(nameLength - 4, 'n') + ".dxf";
    ASSERT_EQ(longTarget.size(), kLongest);
    WriteBytes(longTarget, "old drawing");
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileSave(longTarget.c_str(), image.handle(), 0, 0, 0, 0), 1);
    EXPECT_EQ(GetErrorStatus(), 0);
    EXPECT_TRUE(ReadFileBytes(longTarget) == ReadFileBytes(target));
    EXPECT_LE(lastReplacement().string().size(), kLongest);
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(folder)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
    fs::remove_all(dir.File("deep"));
  }
}

TEST(SaveDxf, StopLeavesTheTargetAsItWas) {
  TestImage image(3);
  FillLines(image, 3);
  TempDir dir;
  std::string target = dir.File("drawing.dxf");
  for (int32_t stopAt : {1, 3}) {  // at the first record, and after the last
    SCOPED_TRACE(stopAt);
    WriteBytes(target, "old drawing");
    RecordingProgress progress;
    progress.stopAt = stopAt;
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), progress.handle(), 0, 0, 0), 0);
    EXPECT_EQ(GetErrorStatus(), 1);
    EXPECT_EQ(progress.calls, stopAt);
    EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"drawing.dxf"});
  }
}

TEST(SaveDxf, ReadsNothingOutsideTheBlocksOfARecord) {
  TestImage image(8);
  // Five points but only two vertex records: the other three are written with zeros.
  MetaBlock* shortBlock =
      image.Record(0, kMetaPolyline, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}});
  DxfPolylineHead* head = image.AttachPolyline(shortBlock, 2);
  TestImage::VertexOf(head, 0)->bulge = 0.25;
  TestImage::VertexOf(head, 1)->bulge = 0.5;
  TestImage::VertexOf(head, 1)->flags = 16;
  // 30 points claimed, 10 in parameter memory: only those are written.
  MetaBlock* fewPoints = image.Record(1, kMetaPolyline);
  fewPoints->paraMem = LockedBlock(10 * sizeof(Pnt3d));
  fewPoints->pointCount = 30;
  image.AttachPolyline(fewPoints, 30);
  // A negative count, and a block too small for its head.
  image.AttachPolyline(image.Record(2, kMetaPolyline), 0);
  MetaBlockAt(image.header(), 2)->pointCount = -4;
  MetaBlock* tiny = image.Record(3, kMetaPolyline, {{1, 1, 1}});
  image.AttachPolyline(tiny, 0);
  tiny->attachSize = 40;
  // A length word beyond the text block, in parameter memory and inline.
  image.Text(4, {0, 0, 0}, {0, 0, 0}, "ABCDEFGHIJ", 1.0, 0xFFFFFF);
  int32_t huge = 1000000;
  auto* longBlock = static_cast<unsigned char*>(MetaBlockAt(image.header(), 4)->paraMem);
  std::memcpy(longBlock, &huge, 4);
  std::memset(longBlock + 22, 'y', 40);  // no NUL up to the block's end
  image.Text(5, {0, 0, 0}, {0, 0, 0}, "ABC", 1.0, 0xFFFFFF);
  MetaBlock* inl = MetaBlockAt(image.header(), 5);
  std::memcpy(inl->params, &huge, 4);
  std::memset(inl->params + 12, 'x', kMetaParamsSize - 12);
  // A style name that fills its field without a NUL.
  DxfTextData* style = image.Text(6, {0, 0, 0}, {0, 0, 0}, "S", 1.0, 0xFFFFFF);
  std::memset(style->styleName, 'N', sizeof style->styleName);
  // A length word shorter than the characters before the NUL: it bounds them.
  image.Text(7, {0, 0, 0}, {0, 0, 0}, "ABCDEFGHIJ", 1.0, 0xFFFFFF);
  int32_t three = 3;
  std::memcpy(MetaBlockAt(image.header(), 7)->paraMem, &three, 4);
  image.header()->blockCount = 1000;  // more than the block holds

  int result = 0;
  std::string bytes = Save(image.handle(), 0, &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(Count(bytes, "POLYLINE"), 3u);  // the one with a 40-byte block is skipped
  EXPECT_EQ(Count(bytes, "VERTEX"), 15u);
  std::vector<std::string> bulges = Values(bytes, " 42");
  ASSERT_EQ(bulges.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(bulges.begin(), bulges.begin() + 5),
            (std::vector<std::string>{"0.250000", "0.500000", "0.000000", "0.000000", "0.000000"}));
  std::vector<std::string> texts = Values(bytes, "  1");
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[1], "ABCDEFGHIJ" + std::string(40, 'y'));  // to the end of its block
  EXPECT_EQ(texts[2], std::string(kMetaParamsSize - 12, 'x'));
  EXPECT_EQ(texts[4], "ABC");
  EXPECT_EQ(Values(bytes, "  7")[2], std::string(sizeof style->styleName, 'N'));
}

// Every value a save writes must be finite: an image holding inf or nan anywhere it would
// be written (or values whose circle overflows) is refused with error 6 before any file
// is made, and the target stays as it was.
TEST(SaveDxf, NonFiniteValuesAreRefusedBeforeAnythingIsWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(TestImage&)> spoil;
  };
  const Case cases[] = {
      {"extents", [&](TestImage& im) { im.header()->extMax.x = inf; }},
      {"a line's point", [&](TestImage& im) { MetaBlockAt(im.header(), 0)->points[1].y = nan; }},
      {"a thickness", [&](TestImage& im) { MetaBlockAt(im.header(), 0)->thickness = -inf; }},
      {"a circle that overflows",
       [&](TestImage& im) {
         im.Record(1, kMetaCircle, {{-1e308, 1e308, 0}, {1e308, -1e308, 0}});
       }},
      {"a text's rotation",
       [&](TestImage& im) {
         im.Text(1, {0, 0, 0}, {1, 1, 0}, "T", 1.0, 0)->rotation = nan;
       }},
      {"a text's height",
       [&](TestImage& im) {
         im.Text(1, {0, 0, 0}, {1, 1, 0}, "T", 1.0, 0);
         MetaBlockAt(im.header(), 1)->drawInfo.textHeight = -inf;
       }},
      {"a vertex bulge",
       [&](TestImage& im) {
         MetaBlock* poly = im.Record(1, kMetaPolyline, {{0, 0, 0}, {1, 1, 0}});
         TestImage::VertexOf(im.AttachPolyline(poly, 2), 1)->bulge = inf;
       }},
      {"points in parameter memory",
       [&](TestImage& im) {
         std::vector<Pnt3d> many(30, Pnt3d{1, 2, 3});
         many[29].z = nan;
         im.AttachPolyline(im.Record(1, kMetaPolyline, many), 30);
       }},
  };
  TempDir dir;
  std::string target = dir.File("drawing.dxf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestImage image(2);
    image.Record(0, kMetaLine, {{0, 0, 0}, {1, 1, 0}});
    c.spoil(image);
    WriteBytes(target, "old drawing");
    GvzTextFileResetStats();
    SetErrorStatus(0);
    EXPECT_EQ(_GVDxfFileSave(target.c_str(), image.handle(), 0, 0, 0, 0), 0);
    EXPECT_EQ(GetErrorStatus(), 6);
    EXPECT_EQ(GvzTextFileGetStats().creates, 0);
    EXPECT_TRUE(ReadFileBytes(target) == "old drawing");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"drawing.dxf"});
  }
  // Negative zero, and values that round to it, are written without a sign.
  TestImage image(1);
  image.Record(0, kMetaLine, {{-0.0, -1e-9, -0.0000004}, {0, 0, 0}})->thickness = -0.0;
  std::string bytes = Save(image.handle());
  EXPECT_EQ(bytes.find("-0.000000"), std::string::npos);
  EXPECT_EQ(Values(bytes, " 10").back(), "0.000000");
}

TEST(ArcAngles, AnglesComeBackWhateverTheMapsSigns) {
  const double angles[] = {0.0,   1e-7,        30.0,  90.0,  135.5, 180.0, 269.999999,
                           300.0, 359.9999999, 360.0, -90.0, -1e-9, 725.0};
  const Pnt3d centres[] = {{0, 0, 0}, {10, 20, 5}, {-3500.25, 1234.5, 0}};
  const double radii[] = {0.01, 2.0, 1500.0};
  // clang-format off
  const CrdMap maps[] = {{8, -8, 0, 0, 0, 0, {}}, {8, 8, 0, 0, 0, 0, {}},
                         {-8, -8, 0, 0, 0, 0, {}}, {-8, 8, 0, 0, 0, 0, {}}, {0, 0, 0, 0, 0, 0, {}}};
  // clang-format on
  for (const CrdMap& map : maps) {
    CrdDir dir{};
    GetCrdDirFromMap(&map, &dir);
    for (const Pnt3d& c : centres) {
      for (double r : radii) {
        for (double a : angles) {
          SCOPED_TRACE(testing::Message() << "angle " << a << " radius " << r << " centre " << c.x
                                          << " scales " << map.scaleX << "," << map.scaleY);
          // The point as the builder stores it, and the centre as the writer computes it.
          double px = std::cos(a * kDegree) * r + c.x;
          double py = std::sin(a * kDegree) * r + c.y;
          double cx = ((c.x + r) + (c.x - r)) * 0.5;
          double cy = ((c.y + r) + (c.y - r)) * 0.5;
          double got = CnvCrdToAng(cx, cy, px, py, dir);
          double want = std::fmod(a, 360.0);
          if (want < 0) want += 360.0;
          double diff = std::fabs(got - want);
          EXPECT_LT(std::fmin(diff, 360.0 - diff), 1e-9);
          EXPECT_GE(got, 0.0);
          EXPECT_LT(got, 360.0);
        }
      }
    }
  }
}

}  // namespace
