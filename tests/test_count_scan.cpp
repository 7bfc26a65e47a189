// The count pass scans the groups instead of reading their values: on every drawing it
// must give the count (or the failure, its code and its line) that the count through the
// kit's readers gives, and the reading pass must make exactly the records counted. Over
// the line rules and every prefix of a drawing of every counted kind, the project's
// drawings, the corpus of real drawings, and random changes of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CountCheck.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

void ExpectAgrees(const std::string& text, const std::string& what) {
  TempFile file(text);
  std::string why;
  EXPECT_TRUE(CountPassAgrees(file.path(), &why)) << what << ": " << why;
}

// Every kind with a count rule of its own, in a block and at top level: an INSERT with
// attributes, a MINSERT grid, a DIMENSION with and without its block, ATTRIBs visible and
// not, MTEXT lines, a HATCH, a POLYLINE, names the reader passes over, and entities on
// layers that are off or frozen and in paper space.
const std::string kCounted = Dxf({
    // clang-format off
    "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
    "0", "LAYER", "2", "WALLS", "70", "0", "62", "1", "6", "CONTINUOUS",
    "0", "LAYER", "2", "OFF", "70", "0", "62", "-3", "6", "CONTINUOUS",
    "0", "LAYER", "2", "FROZEN", "70", "1", "62", "5", "6", "CONTINUOUS",
    "0", "ENDTAB", "0", "ENDSEC",
    "0", "SECTION", "2", "BLOCKS",
    "0", "BLOCK", "8", "0", "2", "B", "10", "0", "20", "0",
    "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1",
    "0", "MTEXT", "10", "0", "20", "0", "40", "1", "3", "one\\Ptwo", "1", "\\P three",
    "0", "ENDBLK",
    "0", "BLOCK", "2", "*D1",
    "0", "INSERT", "2", "B", "70", "2", "71", "3",
    "0", "ENDBLK",
    "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "INSERT", "8", "WALLS", "2", "B", "66", "1", "10", "5", "20", "5",
    "0", "ATTRIB", "1", "visible", "70", "0",
    "0", "ATTRIB", "1", "hidden", "70", "1",
    "0", "SEQEND",
    "999", "a comment",
    "0", "DIMENSION", "2", "*D1",
    "0", "DIMENSION", "2", "*MISSING",
    "0", "POLYLINE", "66", "1", "0", "VERTEX", "10", "1", "20", "2", "0", "SEQEND",
    "0", "HATCH", "2", "SOLID", "70", "1", "91", "2",
    "92", "2", "72", "0", "73", "1", "93", "3", "10", "0", "20", "0", "10", "1", "20", "0",
    "10", "0", "20", "1",
    "92", "2", "72", "0", "73", "1", "93", "3", "10", "5", "20", "0", "10", "6", "20", "0",
    "10", "5", "20", "1",
    "0", "XLINE", "10", "1", "20", "1",
    "0", "MTEXT", "1", "",
    "0", "LINE", "8", "OFF", "10", "0", "20", "0", "11", "1", "21", "1",
    "0", "INSERT", "8", "FROZEN", "2", "B",
    "0", "MTEXT", "8", "OFF", "1", "a\\Pb",
    "0", "CIRCLE", "67", "1", "10", "0", "20", "0", "40", "1",
    "0", "DIMENSION", "67", "1", "2", "*D1",
    "0", "ENDSEC", "0", "EOF",
    // clang-format on
});

TEST(CountScan, EveryPrefixOfEveryCountedKind) {
  for (size_t n = 0; n <= kCounted.size(); ++n)
    ExpectAgrees(kCounted.substr(0, n), std::to_string(n));
}

// The kit's line rules: CR LF, LF and lone CR; a byte-order mark; codes with blanks, tabs,
// signs, trailing text, ten digits and none; values longer than the kit keeps.
TEST(CountScan, LineRules) {
  const std::string longName(5000, 'N');
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"CR LF", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n0\r\nENDSEC\r\n"},
      {"lone CR", "0\rSECTION\r2\rENTITIES\r0\rPOINT\r0\rENDSEC\r"},
      {"mixed ends", "0\r\nSECTION\n2\rENTITIES\r\n0\nPOINT\r0\r\nENDSEC"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "0\nSECTION\n2\nENTITIES\n0\nPOINT\n0\nENDSEC\n"},
      {"blanks and signs",
       "  0\nSECTION\n\t2\nENTITIES\n+0\nPOINT\n -0\nPOINT\n 0 x\nPOINT\n\v\f0\nENDSEC\n"},
      {"odd codes",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n\n5\n0000000000\nPOINT\n4294967296\nPOINT\n"
       "99999999999\nX\n-99999999999\nY\n0\nENDSEC\n"},
      {"a name no code 0 gives", "0\nSECTION\n2\nENTITIES\n00\nPOINT\n 10\n0\n0\nENDSEC\n"},
      {"a long block name", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n" + longName +
                                "\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\n" +
                                longName + "\n0\nENDSEC\n"},
      {"a long layer name", "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n" + longName + "\n0\nENDSEC\n"},
      {"the end in a value", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n"},
      {"a lone mark", "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) ExpectAgrees(c.text, c.what);
}

// The drawings a test may read: the project's own, and the real ones of the corpus.
std::vector<std::string> Drawings() {
  std::vector<std::string> paths;
  for (const std::string& root :
       {std::string(GVZ_SOURCE_DIR) + "/tests/data", std::string(GVZ_SOURCE_DIR) + "/examples",
        std::string(GVZ_SOURCE_DIR) + "/fuzz/regressions", std::string("/usr/share/librecad"),
        std::string("/usr/share/openscad/testdata"),
        std::string(GVZ_SOURCE_DIR) + "/../shared/drawings"}) {
    std::error_code error;
    if (!fs::is_directory(root, error)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
      const std::string path = entry.path().string();
      const bool regression = path.find("/regressions/") != std::string::npos;
      std::string extension = entry.path().extension().string();
      for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (entry.is_regular_file() && (regression || extension == ".dxf")) paths.push_back(path);
    }
  }
  return paths;
}

TEST(CountScan, EveryDrawingOfTheProjectAndTheCorpus) {
  for (const std::string& path : Drawings()) {
    std::string why;
    EXPECT_TRUE(CountPassAgrees(path.c_str(), &why)) << path << ": " << why;
  }
}

// Random changes of the project's drawings: bytes and line ends changed, lines dropped,
// doubled or swapped, groups that count put in, and cuts.
TEST(CountScan, RandomChanges) {
  std::vector<std::string> seeds = {kCounted};
  for (const std::string& path : Drawings()) {
    if (path.find(GVZ_SOURCE_DIR) != 0) continue;  // the project's own: small and varied
    const std::string text = ReadFileBytes(path);
    if (text.size() < 200000) seeds.push_back(text);
  }
  const char* const pieces[] = {"\n0\nINSERT\n2\nB\n",
                                "\n0\nSEQEND\n",
                                "\n0\nENDBLK\n",
                                "\n70\n3\n71\n2\n",
                                "\n999\n",
                                "\r",
                                "\n",
                                "\n0\nMTEXT\n1\n\\P\n",
                                "\n0\nHATCH\n91\n9\n92\n1\n",
                                "\n0\nATTRIB\n70\n1\n",
                                "\n2\n*D1\n"};
  std::mt19937 random(2024);
  for (int i = 0; i < 3000; ++i) {
    std::string text = seeds[random() % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes && !text.empty(); ++k) {
      const size_t at = random() % text.size();
      switch (random() % 5) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.insert(at, pieces[random() % (sizeof pieces / sizeof pieces[0])]); break;
        case 2: text.erase(at, random() % 40); break;
        case 3: text.insert(at, text.substr(at, random() % 60)); break;
        default: text.resize(at); break;
      }
    }
    ExpectAgrees(text, "change " + std::to_string(i));
  }
}

}  // namespace
