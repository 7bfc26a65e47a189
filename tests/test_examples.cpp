// Each sample drawing loads into as many records of each kind as another program finds
// in it once every INSERT is exploded (tests/data/examples.records), and the image is
// freed completely.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "plugin/DxfPlugin.h"
#include "tests/support/TestSupport.h"

namespace {

// Loads each drawing named in the list and compares its image's blocks, in total and per kind,
// with the counts on that line. This table serves both sides: it turns kind names into block types
// for the expected counts and seeds the tally of those found.
const std::map<std::string, int32_t> kTypeOfKind = {
    // clang-format off
    {"3DFACE", kMeta3DFace}, {"ARC", kMetaArc},           {"CIRCLE", kMetaCircle},
    {"LINE", kMetaLine},     {"POINT", kMetaPoint},       {"POLYLINE", kMetaPolyline},
    // clang-format on
    {"SOLID", kMetaSolid},
    {"TEXT", kMetaText},
};

TEST(Examples, RecordsMatchTheDrawing) {
  std::ifstream list(std::string(GVZ_TEST_DATA) + "/examples.records");
  std::string line;
  int drawings = 0;
  while (std::getline(list, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    SCOPED_TRACE(name);
    ++drawings;
    std::map<int32_t, int> expected;
    int total = 0;
    // Each word is KIND=count, so LINE=4 ARC=2 gives a total of 6; a kind missing from the table
    // makes at() throw.
    for (std::string pair; words >> pair;) {
      size_t eq = pair.find('=');
      int count = std::stoi(pair.substr(eq + 1));
      expected[kTypeOfKind.at(pair.substr(0, eq))] = count;
      total += count;
    }
    std::string path = std::string(GVZ_SOURCE_DIR) + "/examples/" + name;
    HGLOBAL image = _GVDxfFileLoad(path.c_str(), 0, 0, 0, 0, 0, 0);
    ASSERT_NE(image, nullptr) << "error " << GetErrorStatus();
    auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->blockCount, total);
    std::map<int32_t, int> found;
    // Maps are equal only with the same keys, so a line must list all eight kinds, zeros included,
    // and a block of another type fails the comparison.
    for (const auto& kind : kTypeOfKind) found[kind.second] = 0;
    for (int32_t i = 0; i < header->blockCount; ++i) ++found[MetaBlockAt(header, i)->blockType];
    EXPECT_EQ(found, expected);
    GlobalUnlock(image);
    EXPECT_EQ(_GVFreeVectImage(image), 1);
  }
  // An unopened list would skip the loop and pass without this count.
  EXPECT_EQ(drawings, 3);
}

}  // namespace
