// Whole saves: small drawings are loaded, saved and compared group by group with the
// expected groups written here; each saved file then loads again into the same records and
// saves again to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/DxfPlugin.h"
#include "tests/support/DxfGroups.h"
#include "tests/support/TestSupport.h"
#include "writer/DxfWriterInternal.h"

namespace {

// LINE, POINT, CIRCLE, ARC (also across 0 degrees and from a negative start), 3DFACE with
// four and three corners, SOLID with four and three, with colours and line types.
// clang-format off
const std::string kSimple = Dxf({
    "0", "SECTION", "2", "ENTITIES",
    "0", "LINE", "8", "0", "62", "1", "6", "HIDDEN", "39", "0.5",
    "10", "-1", "20", "-2", "30", "-3", "11", "4", "21", "5", "31", "6",
    "0", "POINT", "8", "0", "62", "2", "10", "7", "20", "8", "30", "9", "39", "1", "50", "45",
    "0", "CIRCLE", "8", "0", "62", "3", "6", "DOT", "10", "5", "20", "2", "30", "1.5", "40", "3.5",
    "0", "ARC", "8", "0", "62", "4", "6", "CENTER", "10", "10", "20", "20", "30", "5", "40", "2",
    "50", "30", "51", "300",
    "0", "ARC", "8", "0", "62", "5", "10", "0", "20", "0", "40", "1", "50", "350", "51", "10",
    "0", "ARC", "8", "0", "62", "6", "10", "-3", "20", "4", "40", "0.5", "50", "-90", "51", "45",
    "0", "3DFACE", "8", "0", "62", "7", "6", "PHANTOM",
    "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0",
    "12", "1", "22", "1", "32", "0.5", "13", "0", "23", "1", "33", "0.5", "70", "5",
    "0", "3DFACE", "8", "0", "10", "0", "20", "0", "11", "2", "21", "0", "12", "2", "22", "2",
    "13", "2", "23", "2",
    "0", "SOLID", "8", "0", "62", "1", "10", "0", "20", "0", "11", "1", "21", "0",
    "12", "0", "22", "1", "13", "1", "23", "1",
    "0", "SOLID", "8", "0", "62", "2", "10", "0", "20", "0", "11", "1", "21", "0",
    "12", "0", "22", "1", "13", "0", "23", "1",
    "0", "ENDSEC", "0", "EOF"});
// clang-format on

// A closed POLYLINE with widths, one of 30 vertices (its points in parameter memory), and
// TEXTs: plain, centred with an alignment point, long, and empty. (A bulge is saved as the
// points of its arc: test_read_polyline and the ezdxf curves show those.)
std::string PolylineAndText() {
  // clang-format off
  std::string dxf = Dxf({
      "0", "SECTION", "2", "ENTITIES",
      "0", "POLYLINE", "8", "0", "62", "1", "66", "1", "70", "1", "40", "0.1", "41", "0.2",
      "10", "0", "20", "0", "30", "3",
      "0", "VERTEX", "8", "0", "10", "0", "20", "0",
      "0", "VERTEX", "8", "0", "10", "1", "20", "1", "40", "0.25", "41", "0.75",
      "0", "VERTEX", "8", "0", "10", "2", "20", "0", "70", "32",
      "0", "SEQEND",
      "0", "POLYLINE", "8", "0", "62", "5", "6", "DASHDOT", "66", "1"});
  // clang-format on
  for (int k = 0; k < 30; ++k) {
    dxf += Dxf({"0", "VERTEX", "8", "0", "10"}) + std::to_string(k) + "\n20\n" +
           std::to_string(k * k * 0.01) + "\n";
  }
  // clang-format off
  dxf += Dxf({
      "0", "SEQEND",
      "0", "TEXT", "8", "0", "62", "3", "10", "1", "20", "2", "30", "0", "40", "2.5",
      "1", "Hello", "50", "30",
      "0", "TEXT", "8", "0", "10", "5", "20", "6", "40", "1", "1", "Centred and long",
      "72", "1", "11", "7", "21", "8",
      "0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", "",
      "0", "ENDSEC", "0", "EOF"});
  // clang-format on
  return dxf;
}

// Extents from the HEADER (a margin of 0.1 around the drawing's (0, 0) to (20, 14)), colours
// and line types from the LAYER table, and an INSERT of a block, scaled and turned.
// clang-format off
const std::string kLayersAndBlocks = Dxf({
    "0", "SECTION", "2", "HEADER",
    "9", "$EXTMIN", "10", "-0.1", "20", "-0.1", "30", "0",
    "9", "$EXTMAX", "10", "20.1", "20", "14.1", "30", "0",
    "0", "ENDSEC",
    "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "2",
    "0", "LAYER", "2", "WALLS", "70", "0", "62", "5", "6", "DASHED",
    "0", "LAYER", "2", "NOTES", "70", "0", "62", "6", "6", "CONTINUOUS",
    "0", "ENDTAB", "0", "ENDSEC",
    "0", "SECTION", "2", "BLOCKS",
    "0", "BLOCK", "8", "0", "2", "MARK", "70", "0", "10", "1", "20", "1", "30", "0",
    "0", "LINE", "8", "WALLS", "10", "1", "20", "1", "11", "3", "21", "1",
    "0", "CIRCLE", "8", "NOTES", "10", "2", "20", "2", "40", "0.5",
    "0", "ENDBLK",
    "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "LINE", "8", "WALLS", "10", "0", "20", "0", "11", "10", "21", "0",
    "0", "TEXT", "8", "NOTES", "10", "0", "20", "5", "40", "1.5", "1", "Room 1",
    "0", "INSERT", "8", "0", "2", "MARK", "10", "20", "20", "10", "41", "2", "42", "2",
    "50", "90",
    "0", "ENDSEC", "0", "EOF"});
// clang-format on

// Header extents that the drawing has outgrown (it was moved after they were stored): the
// load takes the entities' extents, with the centred TEXT's estimated space, and the save
// stores those. Saved, the TEXT's points are both its alignment point, which changes its
// estimate but not the extents.
// clang-format off
const std::string kStaleHeader = Dxf({
    "0", "SECTION", "2", "HEADER",
    "9", "$EXTMIN", "10", "100", "20", "100", "30", "0",
    "9", "$EXTMAX", "10", "200", "20", "150", "30", "0",
    "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "10", "21", "5",
    "0", "TEXT", "8", "0", "10", "2", "20", "6", "40", "1", "1", "Centred", "72", "1",
    "11", "4", "21", "6",
    "0", "ENDSEC", "0", "EOF"});
// clang-format on

// The HEADER of a saved drawing with the extents it was loaded with.
DxfGroupList SavedHeader(const char* minX, const char* minY, const char* maxX, const char* maxY) {
  auto corner = [](const char* name, const char* x, const char* y) {
    return std::string("9|") + name + "|10|" + x + "|20|" + y;
  };
  return Groups("9|$ACADVER|1|AC1006|9|$INSBASE|10|0.0|20|0.0|" + corner("$EXTMIN", minX, minY) +
                "|" + corner("$EXTMAX", maxX, maxY) + "|" + corner("$LIMMIN", minX, minY) + "|" +
                corner("$LIMMAX", maxX, maxY));
}

// The entities of kSimple as saved, one kind after the other.
DxfGroupList SimpleEntities() {
  return Groups(
      {"0|LINE|8|7|39|0.500000|10|-1.000000|20|-2.000000|30|-3.000000|11|4.000000|21|"
       "5.000000|31|6.000000",
       "0|POINT|8|8|10|7.000000|20|8.000000|30|9.000000|39|1.000000|50|45.000000",
       "0|CIRCLE|8|16|39|0.000000|10|5.000000|20|2.000000|30|1.500000|40|3.500000",
       "0|ARC|8|24|39|0.000000|10|10.000000|20|20.000000|30|5.000000|40|2.000000|50|"
       "30.000000|51|300.000000",
       "0|ARC|8|4|39|0.000000|10|0.000000|20|0.000000|30|0.000000|40|1.000000|50|350.000000|"
       "51|10.000000",
       "0|ARC|8|5|39|0.000000|10|-3.000000|20|4.000000|30|0.000000|40|0.500000|50|270.000000|"
       "51|45.000000",
       "0|3DFACE|8|34|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|0.000000|31|"
       "0.000000|12|1.000000|22|1.000000|32|0.500000|13|0.000000|23|1.000000|33|0.500000|70|"
       "5",
       "0|3DFACE|8|6|10|0.000000|20|0.000000|30|0.000000|11|2.000000|21|0.000000|31|0.000000|"
       "12|2.000000|22|2.000000|32|0.000000|13|2.000000|23|2.000000|33|0.000000|70|0",
       "0|SOLID|8|0|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|0.000000|31|0.000000|"
       "12|0.000000|22|1.000000|32|0.000000|13|1.000000|23|1.000000|33|0.000000|39|0.000000",
       "0|SOLID|8|1|10|0.000000|20|0.000000|30|0.000000|11|1.000000|21|0.000000|31|0.000000|"
       "12|0.000000|22|1.000000|32|0.000000|13|0.000000|23|1.000000|33|0.000000|39|0.000000"});
}

// The entities of PolylineAndText() as saved: the 30 vertices of the second POLYLINE are
// (k, k * k / 100).
DxfGroupList PolylineAndTextEntities() {
  DxfGroupList groups = Groups(
      {"0|POLYLINE|8|0|66|1|10|0.000000|20|0.000000|30|3.000000|39|0.000000|70|1|40|0.100000|"
       "41|0.200000|71|0|72|0|73|0|74|0|75|0",
       "0|VERTEX|10|0.000000|20|0.000000|30|0.000000|40|0.100000|41|0.200000|42|0.000000|70|"
       "0|50|0.000000|71|0|72|0|73|0|74|0",
       "0|VERTEX|10|1.000000|20|1.000000|30|0.000000|40|0.250000|41|0.750000|42|0.000000|70|"
       "0|50|0.000000|71|0|72|0|73|0|74|0",
       "0|VERTEX|10|2.000000|20|0.000000|30|0.000000|40|0.100000|41|0.200000|42|0.000000|70|"
       "32|50|0.000000|71|0|72|0|73|0|74|0",
       "0|SEQEND",
       "0|POLYLINE|8|25|66|1|10|0.000000|20|0.000000|30|0.000000|39|0.000000|70|0|40|"
       "0.000000|41|0.000000|71|0|72|0|73|0|74|0|75|0"});
  for (int k = 0; k < 30; ++k) Append(&groups, PlainVertex(k, k * k * 0.01));
  DxfGroupList end =
      Groups({"0|SEQEND",
              "0|TEXT|8|23|39|0.000000|10|1.000000|20|2.000000|30|0.000000|40|2.500000|1|Hello|50|"
              "30.000000|41|1.000000|51|0.000000|7|STANDARD|71|0|72|0|11|0.000000|21|0.000000|31|"
              "0.000000|73|0",
              "0|TEXT|8|27|39|0.000000|10|7.000000|20|8.000000|30|0.000000|40|1.000000|1|"
              "Centred and long|50|0.000000|41|1.000000|51|0.000000|7|STANDARD|71|0|72|1|11|"
              "7.000000|21|8.000000|31|0.000000|73|0",
              "0|TEXT|8|27|39|0.000000|10|0.000000|20|0.000000|30|0.000000|40|1.000000|1||50|"
              "0.000000|41|1.000000|51|0.000000|7|STANDARD|71|0|72|0|11|0.000000|21|0.000000|31|"
              "0.000000|73|0"});
  Append(&groups, end);
  return groups;
}

// The entities of kLayersAndBlocks as saved: the block's LINE and CIRCLE placed by the
// INSERT.
DxfGroupList LayersAndBlocksEntities() {
  return Groups(
      {"0|LINE|8|11|39|0.000000|10|0.000000|20|0.000000|30|0.000000|11|10.000000|21|0.000000|"
       "31|0.000000",
       "0|TEXT|8|12|39|0.000000|10|0.000000|20|5.000000|30|0.000000|40|1.500000|1|Room 1|50|"
       "0.000000|41|1.000000|51|0.000000|7|STANDARD|71|0|72|0|11|0.000000|21|0.000000|31|"
       "0.000000|73|0",
       "0|LINE|8|11|39|0.000000|10|20.000000|20|10.000000|30|0.000000|11|20.000000|21|"
       "14.000000|31|0.000000",
       "0|CIRCLE|8|5|39|0.000000|10|18.000000|20|12.000000|30|0.000000|40|1.000000"});
}

class Image;
void ExpectSameView(const Image& a, const Image& b);

class Image {
 public:
  explicit Image(const std::string& path)
      : handle_(_GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0)) {
    if (handle_ != nullptr) header_ = static_cast<VectImageHeader*>(GlobalLock(handle_));
  }
  ~Image() {
    if (handle_ == nullptr) return;
    GlobalUnlock(handle_);
    _GVFreeVectImage(handle_);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  HGLOBAL handle() const { return handle_; }
  int32_t count() const { return header_->blockCount; }
  const VectImageHeader& header() const { return *header_; }
  const MetaBlock* record(int32_t i) const { return MetaBlockAt(header_, i); }

 private:
  HGLOBAL handle_;
  VectImageHeader* header_ = nullptr;
};

Pnt3d PointOf(const MetaBlock* r, int32_t k) {
  Pnt3d p;
  const void* from = r->paraMem != nullptr && r->blockType == kMetaPolyline
                         ? static_cast<const void*>(static_cast<const Pnt3d*>(r->paraMem) + k)
                         : static_cast<const void*>(&r->points[k]);
  std::memcpy(&p, from, sizeof p);
  return p;
}

int32_t BasicColourOf(const MetaBlock* r) {
  int32_t c = GetNearColorNo(r->drawKind == kEmrExtTextOutA ? r->drawInfo.textColor
                                                            : r->drawInfo.pen.colour);
  return c == 0 ? 7 : c;
}

// Two images show the same view: extents within 1e-6 (what a save keeps), the same size.
void ExpectSameView(const Image& a, const Image& b) {
  const VectImageHeader& ha = a.header();
  const VectImageHeader& hb = b.header();
  EXPECT_NEAR(ha.extMin.x, hb.extMin.x, 1e-6);
  EXPECT_NEAR(ha.extMin.y, hb.extMin.y, 1e-6);
  EXPECT_NEAR(ha.extMax.x, hb.extMax.x, 1e-6);
  EXPECT_NEAR(ha.extMax.y, hb.extMax.y, 1e-6);
  EXPECT_EQ(std::memcmp(&ha.boundsRect, &hb.boundsRect, sizeof ha.boundsRect), 0);
}

// The records of two images agree: types, points within 1e-6, pen style and basic colour.
void ExpectSameRecords(const Image& a, const Image& b) {
  ASSERT_EQ(a.count(), b.count());
  for (int32_t i = 0; i < a.count(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    const MetaBlock* ra = a.record(i);
    const MetaBlock* rb = b.record(i);
    EXPECT_EQ(ra->blockType, rb->blockType);
    ASSERT_EQ(ra->pointCount, rb->pointCount);
    for (int32_t k = 0; k < ra->pointCount; ++k) {
      Pnt3d pa = PointOf(ra, k);
      Pnt3d pb = PointOf(rb, k);
      EXPECT_NEAR(pa.x, pb.x, 1e-6) << "point " << k;
      EXPECT_NEAR(pa.y, pb.y, 1e-6) << "point " << k;
      EXPECT_NEAR(pa.z, pb.z, 1e-6) << "point " << k;
    }
    // A WIPEOUT's mask is saved as the polyline of its outline: an AC1006 file has no mask.
    if (GetParamWord(*ra, kParamPageMask) == kPageMask) continue;
    EXPECT_EQ(ra->drawInfo.pen.style, rb->drawInfo.pen.style);
    EXPECT_EQ(BasicColourOf(ra), BasicColourOf(rb));
  }
}

TEST(SaveGolden, DrawingsSaveToTheirExpectedGroupsAndLoadBackTheSame) {
  struct Case {
    const char* name;
    std::string dxf;
    DxfGroupList header;
    DxfGroupList entities;
  };
  const Case cases[] = {
      {"stale header", kStaleHeader, SavedHeader("0.000000", "0.000000", "10.000000", "7.000000"),
       Groups({"0|LINE|8|6|39|0.000000|10|0.000000|20|0.000000|30|0.000000|11|10.000000|21|"
               "5.000000|31|0.000000",
               "0|TEXT|8|6|39|0.000000|10|4.000000|20|6.000000|30|0.000000|40|1.000000|1|Centred|"
               "50|0.000000|41|1.000000|51|0.000000|7|STANDARD|71|0|72|1|11|4.000000|21|6.000000|"
               "31|0.000000|73|0"})},
      {"simple", kSimple, SavedHeader("-3.000000", "-2.000000", "11.732051", "22.000000"),
       SimpleEntities()},
      {"polyline and text", PolylineAndText(),
       SavedHeader("0.000000", "0.000000", "29.000000", "9.000000"), PolylineAndTextEntities()},
      {"layers and blocks", kLayersAndBlocks,
       SavedHeader("-0.100000", "-0.100000", "20.100000", "14.100000"), LayersAndBlocksEntities()},
  };
  // The TABLES section is the same in every saved file: as the whole-file check of the
  // writer's tests has it.
  const DxfGroupList tables =
      SectionGroups(ReadFileBytes(std::string(GVZ_TEST_DATA) + "/golden/empty.dxf"), "TABLES");
  ASSERT_EQ(tables.size(), 3u + 35 * 5 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile input(c.dxf);
    Image first(input.path());
    ASSERT_NE(first.handle(), nullptr) << "error " << GetErrorStatus();
    TempFile output("");
    ASSERT_EQ(_GVDxfFileSave(output.path(), first.handle(), 0, 0, 0, 0), 1);
    const std::string bytes = ReadFileBytes(output.path());
    EXPECT_TRUE(SameGroups(SectionGroups(bytes, "HEADER"), c.header));
    EXPECT_TRUE(SameGroups(SectionGroups(bytes, "TABLES"), tables));
    EXPECT_TRUE(SameGroups(SectionGroups(bytes, "ENTITIES"), c.entities));
    // Nothing else: three sections, each with its SECTION, name and ENDSEC groups, and EOF.
    EXPECT_EQ(GroupsOfFile(bytes).size(),
              c.header.size() + tables.size() + c.entities.size() + 3 * 3 + 1);
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "  0\r\nEOF\r\n");
    Image second(output.path());
    ASSERT_NE(second.handle(), nullptr) << "error " << GetErrorStatus();
    ExpectSameRecords(first, second);
    ExpectSameView(first, second);
    // A saved file saves again to the same bytes.
    TempFile again("");
    ASSERT_EQ(_GVDxfFileSave(again.path(), second.handle(), 0, 0, 0, 0), 1);
    EXPECT_TRUE(ReadFileBytes(again.path()) == ReadFileBytes(output.path())) << "saved again";
  }
}

TEST(SaveGolden, SampleDrawingsLoadBackTheSame) {
  int files = 0;
  for (const std::string& dir :
       {std::string(GVZ_TEST_DATA) + "/samples", std::string(GVZ_TEST_DATA) + "/ezdxf",
        std::string(GVZ_SOURCE_DIR) + "/examples"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".dxf") continue;
      SCOPED_TRACE(entry.path().string());
      ++files;
      Image first(entry.path().string());
      ASSERT_NE(first.handle(), nullptr) << "error " << GetErrorStatus();
      TempFile output("");
      ASSERT_EQ(_GVDxfFileSave(output.path(), first.handle(), 0, 0, 0, 0), 1);
      Image second(output.path());
      ASSERT_NE(second.handle(), nullptr) << "error " << GetErrorStatus();
      ExpectSameRecords(first, second);
    }
  }
  EXPECT_EQ(files, 10);  // samples/, ezdxf/ and examples/
}

}  // namespace
