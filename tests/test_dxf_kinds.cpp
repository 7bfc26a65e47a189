// The table of kinds: every DXF name it lists is read, counted, converted and written by
// the functions of its rows, at top level and inside an inserted block alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "plugin/DxfKinds.h"
#include "plugin/DxfPlugin.h"
#include "reader/DxfReader.h"
#include "tests/support/TestSupport.h"

namespace {

// A small entity of each DXF name of the table that makes records, from its "0" group on:
// one record where it stands, and one in a block unless it is drawn at top level only.
struct NameFixture {
  const char* dxfName;
  const char* entity;
  int inBlocks = 1;
};
const NameFixture kFixtures[] = {
    {"3DFACE", "0\n3DFACE\n8\nA\n10\n0\n20\n0\n11\n4\n21\n0\n12\n4\n22\n3\n"},
    {"ARC", "0\nARC\n8\nA\n10\n1\n20\n1\n40\n2\n50\n0\n51\n90\n"},
    {"CIRCLE", "0\nCIRCLE\n8\nA\n10\n1\n20\n1\n40\n2\n"},
    {"LINE", "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n5\n21\n2\n"},
    {"POINT", "0\nPOINT\n8\nA\n10\n3\n20\n4\n"},
    {"POLYLINE",
     "0\nPOLYLINE\n8\nA\n66\n1\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n3\n20\n1\n0\nSEQEND\n"},
    {"SOLID", "0\nSOLID\n8\nA\n10\n0\n20\n0\n11\n2\n21\n0\n12\n0\n22\n2\n"},
    {"TEXT", "0\nTEXT\n8\nA\n10\n1\n20\n1\n40\n2\n1\nHi\n"},
    {"LEADER", "0\nLEADER\n8\nA\n71\n0\n76\n2\n10\n0\n20\n0\n10\n3\n20\n2\n"},
    {"ATTRIB", "0\nATTRIB\n8\nA\n10\n1\n20\n1\n40\n2\n1\nHi\n2\nTAG\n70\n0\n"},
    {"MTEXT", "0\nMTEXT\n8\nA\n10\n1\n20\n1\n40\n2\n3\n{\\C1;H\n1\ni}\\P\n"},  // one line
    {"LWPOLYLINE", "0\nLWPOLYLINE\n8\nA\n90\n2\n10\n0\n20\n0\n42\n0.5\n10\n3\n20\n1\n"},
    {"ELLIPSE", "0\nELLIPSE\n8\nA\n10\n1\n20\n1\n11\n2\n21\n0\n40\n0.5\n"},
    {"SPLINE", "0\nSPLINE\n8\nA\n71\n2\n10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n0\n"},
    {"HATCH",  // a pattern fill of one path: one record
     "0\nHATCH\n8\nA\n70\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n2\n20\n0\n"
     "10\n1\n20\n1\n97\n0\n75\n0\n98\n0\n"},
    {"3DLINE", "0\n3DLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n5\n21\n2\n31\n1\n"},
    {"RAY", "0\nRAY\n8\nA\n10\n0\n20\n0\n11\n1\n21\n0\n"},
    {"XLINE", "0\nXLINE\n8\nA\n10\n0\n20\n0\n11\n0\n21\n1\n"},
    {"TRACE", "0\nTRACE\n8\nA\n10\n0\n20\n0\n11\n2\n21\n0\n12\n0\n22\n2\n13\n2\n23\n2\n"},
    {"MESH",  // one triangle
     "0\nMESH\n8\nA\n92\n3\n10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n10\n0\n20\n1\n30\n0\n"
     "93\n4\n90\n3\n90\n0\n90\n1\n90\n2\n"},
    {"ATTDEF", "0\nATTDEF\n8\nA\n10\n1\n20\n1\n40\n2\n1\nDEFAULT\n3\nAsk\n2\nTAG\n70\n0\n", 0},
    {"IMAGE", "0\nIMAGE\n8\nA\n10\n0\n20\n0\n11\n0.01\n21\n0\n12\n0\n22\n0.01\n13\n100\n23\n50\n"},
    {"WIPEOUT",
     "0\nWIPEOUT\n8\nA\n10\n0\n20\n0\n11\n2\n21\n0\n12\n0\n22\n2\n13\n1\n23\n1\n71\n1\n91\n"
     "2\n14\n-0.5\n24\n-0.5\n14\n0.5\n24\n0.5\n"},
    {"PDFUNDERLAY", "0\nPDFUNDERLAY\n8\nA\n10\n1\n20\n1\n11\n0\n21\n0\n11\n4\n21\n3\n"},
    {"DWFUNDERLAY", "0\nDWFUNDERLAY\n8\nA\n10\n1\n20\n1\n11\n0\n21\n0\n11\n4\n21\n3\n"},
    {"DGNUNDERLAY", "0\nDGNUNDERLAY\n8\nA\n10\n1\n20\n1\n11\n0\n21\n0\n11\n4\n21\n3\n"},
    {"OLE2FRAME", "0\nOLE2FRAME\n8\nA\n10\n0\n20\n5\n11\n4\n21\n0\n"},
    {"MLINE",  // one element, half a unit beside two vertices
     "0\nMLINE\n8\nA\n2\nSTANDARD\n40\n1\n71\n1\n72\n2\n73\n1\n10\n0\n20\n0\n11\n0\n21\n0\n12\n1\n"
     "22\n0\n13\n0\n23\n1\n74\n1\n41\n0."
     "5\n75\n0\n11\n4\n21\n0\n12\n1\n22\n0\n13\n0\n23\n1\n74\n1\n41\n"
     "0.5\n75\n0\n"},
    {"HELIX",  // its spline, then its own groups, which are not the spline's
     "0\nHELIX\n8\nA\n100\nAcDbSpline\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n"
     "1\n"
     "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n0\n10\n3\n20\n1\n100\nAcDbHelix\n10\n9\n20\n9\n40\n5\n"
     "41\n3\n"},
    {"MULTILEADER",  // a text and a leader line of one vertex: text, line and arrow
     "0\nMULTILEADER\n8\nA\n100\nAcDbMLeader\n300\nCONTEXT_DATA{\n40\n1\n41\n1\n140\n0.5\n290\n1\n"
     "304\nNOTE\n12\n5\n22\n1\n13\n1\n23\n0\n171\n1\n302\nLEADER{\n290\n1\n10\n4\n20\n0\n11\n1\n"
     "21\n0\n40\n0.5\n304\nLEADER_LINE{\n10\n0\n20\n0\n305\n}\n271\n0\n303\n}\n301\n}\n170\n1\n",
     1},
};

const NameFixture* FixtureOf(const char* dxfName) {
  for (const NameFixture& f : kFixtures) {
    if (std::strcmp(f.dxfName, dxfName) == 0) return &f;
  }
  return nullptr;
}

const DxfKindRow* KindRowOf(uint8_t kind) {
  for (const DxfKindRow& row : kDxfKindRows) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// The entity twice at top level and twice through an INSERT, among names passed over.
std::string DrawingWith(const char* entity) {
  return std::string("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n") + entity +
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entity +
         "0\nINSERT\n2\nB\n10\n7\n20\n7\n0\nNOTAKIND\n8\nA\n" + entity +
         "0\nINSERT\n2\nB\n0\nENDSEC\n0\nEOF\n";
}

TEST(DxfKinds, EveryKindHasANameAndEveryNameIsDistinct) {
  for (const DxfKindRow& kind : kDxfKindRows) {
    SCOPED_TRACE(kind.name);
    int names = 0;
    for (const DxfNameData& name : kDxfNameRows) names += name.kind == kind.kind;
    EXPECT_GE(names, 1);
  }
  for (const DxfNameData& a : kDxfNameRows) {
    SCOPED_TRACE(a.dxfName);
    int same = 0;
    for (const DxfNameData& b : kDxfNameRows) same += std::strcmp(a.dxfName, b.dxfName) == 0;
    EXPECT_EQ(same, 1);
    EXPECT_NE(FindDxfName(a.dxfName), nullptr);
    EXPECT_TRUE(a.kind == 0 || KindRowOf(a.kind) != nullptr);
  }
  EXPECT_EQ(FindDxfName("NOTAKIND"), nullptr);
  EXPECT_EQ(FindDxfName("SEQEND"), nullptr);
}

// Each name's count rule agrees with its reader (a disagreement fails the load with
// error 2), and its records are converted and written by their kind's row.
TEST(DxfKinds, EveryNameIsCountedReadConvertedAndWritten) {
  for (const DxfNameData& name : kDxfNameRows) {
    if (name.kind == 0) continue;  // makes no records of its own (INSERT, used below)
    SCOPED_TRACE(name.dxfName);
    const NameFixture* fixture = FixtureOf(name.dxfName);
    ASSERT_NE(fixture, nullptr) << "a name of the table needs its fixture here";
    const DxfKindRow* kind = KindRowOf(name.kind);
    ASSERT_NE(kind, nullptr);
    const std::string drawing = DrawingWith(fixture->entity);
    const int32_t records = 2 + 2 * fixture->inBlocks;
    {
      StateHolder state;
      ASSERT_EQ(ReadDrawing(state.get(), drawing), 1) << GetErrorStatus();
      ASSERT_EQ(state->entityCount, records);
      EXPECT_EQ(state->entityCapacity, records);
      for (int32_t i = 0; i < records; ++i) {
        const unsigned char* at = state->entityRecords + kDxfEntitySize * static_cast<uint32_t>(i);
        const auto* e = reinterpret_cast<const DxfEntity*>(at);
        EXPECT_EQ(e->kind, name.kind) << i;
      }
    }
    TempFile in(drawing);
    RecordingProgress progress;
    HGLOBAL image = _GVDxfFileLoad(in.path(), 200, 100, progress.handle(), 0, 0, 0);
    ASSERT_NE(image, nullptr) << GetErrorStatus();
    auto* header = static_cast<VectImageHeader*>(GlobalLock(image));
    ASSERT_EQ(header->blockCount, records);
    for (int32_t i = 0; i < records; ++i) {
      EXPECT_EQ(MetaBlockAt(header, i)->blockType, kind->imageKind);
    }
    GlobalUnlock(image);
    const std::string out = TempPath(".dxf");
    EXPECT_EQ(_GVDxfFileSave(out.c_str(), image, progress.handle(), 0, 0, 0), 1);
    const std::string saved = ReadFileBytes(out);
    std::remove(out.c_str());
    size_t written = 0;
    const std::string mark = std::string("  0\r\n") + kind->name + "\r\n";
    for (size_t at = saved.find(mark); at != std::string::npos; at = saved.find(mark, at + 1)) {
      ++written;
    }
    EXPECT_EQ(written, static_cast<size_t>(records));
    EXPECT_EQ(_GVFreeVectImage(image), 1);
  }
}

// Whatever a name makes, it makes nothing on a layer that is off or in paper space, at top
// level and in blocks, and the count stays exact.
TEST(DxfKinds, EveryNameIsHiddenWithItsLayerAndInPaperSpace) {
  const std::string layers =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\nA\n70\n0\n62\n-1\n6\n"
      "CONTINUOUS\n0\nLAYER\n2\nB\n70\n0\n62\n2\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
  const std::string visible = "0\nLINE\n8\nB\n10\n0\n20\n0\n11\n1\n21\n1\n";
  for (const NameFixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.dxfName);
    const std::string entity = fixture.entity;
    const size_t layer = entity.find("8\nA\n");
    ASSERT_NE(layer, std::string::npos);
    std::string paper = entity;
    paper.replace(layer, 4, "8\nB\n67\n1\n");
    for (const std::string& hidden : {entity, paper}) {
      const std::string drawing = layers + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n" +
                                  entity + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                                  hidden + visible + "0\nINSERT\n8\nA\n2\nB\n0\nENDSEC\n0\nEOF\n";
      StateHolder state;
      ASSERT_EQ(ReadDrawing(state.get(), drawing), 1) << GetErrorStatus();
      ASSERT_EQ(state->entityCount, 1);
      EXPECT_EQ(state->entityRecords[0], kDxfLine);
    }
  }
}

}  // namespace
